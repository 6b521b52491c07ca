#!/usr/bin/env bash
# Installs every Debian package that building and testing Kestor needs.
# Idempotent: when everything is present it returns at once without touching apt.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake pkg-config clang libclang-rt-14-dev
  clang-format-14   # the layout check (scripts/check-format.sh) wants this version
  # libraries
  libgtest-dev libgmock-dev
  libmozjs-102-dev
  libvips-dev libvips-tools libmagickcore-6.q16-6-extra  # WMF pictures through ImageMagick
  qt6-base-dev qt6-svg-dev libqt6svg6   # the desktop program; SVG icons stay crisp on HiDPI
  libcurl4-openssl-dev libssl-dev zlib1g-dev libpugixml-dev
  libcli11-dev nlohmann-json3-dev libinih-dev
  # run-time data
  fonts-liberation
  # peers the tests compare against
  libimage-exiftool-perl unzip python3 python3-pyftpdlib python3-html5lib
  python3-openssl openssl   # pyftpdlib's TLS handler; test certificates made at run time
  xdg-utils imagemagick desktop-file-utils
  # whole-program runs and screenshots under a virtual X server
  xvfb xauth xdotool x11-utils fonts-dejavu-core
  # installing and packaging: the desktop-entry and metainfo validators, the
  # tools CPack's Debian packages need (dpkg-shlibdeps, file), lintian, man, and
  # the completion framework whose helpers the completion script uses
  appstream dpkg-dev file lintian man-db bash-completion
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
