# Kestor — top-level commands. Every target that needs the Debian packages
# installs them first (scripts/install-deps.sh returns at once when all are there).

BUILD_DIR  ?= build
ASAN_DIR   ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps build test check check-asan format run demo package clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The same tests built with AddressSanitizer + UndefinedBehaviorSanitizer,
# the desktop program included: its Qt Test suites and the scripted run of the
# whole program under Xvfb (tests/program) then run sanitized as well.
check-asan: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DKESTOR_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

check: test check-asan

# Lays out every C++ source as .clang-format says; `make check` fails while one
# differs (the test format_Sources runs scripts/check-format.sh).
format: deps
	@scripts/check-format.sh --fix

run: build
	@if [ -x $(BUILD_DIR)/bin/Kestor ]; then $(BUILD_DIR)/bin/Kestor; \
	 else echo "Kestor: the desktop program is not built yet."; fi

demo: build
	@if [ -x scripts/demo.sh ]; then scripts/demo.sh $(BUILD_DIR); \
	 else echo "Kestor: the album generator (kestor-cli generate) is not built yet."; fi

# The Debian package (kestor_<version>_<arch>.deb) in $(BUILD_DIR)/package/:
# everything `cmake --install` installs, under /usr, stripped, its dependencies
# computed by dpkg-shlibdeps. `make check` builds it once more and runs lintian.
package: build
	cmake --build $(BUILD_DIR) --target package
	@ls -l $(BUILD_DIR)/package/*.deb

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
