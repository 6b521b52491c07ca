#include "publish/AlbumBoundary.h"

#include "platform/PathText.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace kestor {

namespace {

struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};

// The path with every link resolved; empty when it does not exist, since a
// name that leads nowhere cannot be shown to lie inside anything.
std::string RealPathOf(const std::string& path) {
    std::unique_ptr<char, FreeDeleter> resolved(::realpath(path.c_str(), nullptr));
    return resolved ? std::string(resolved.get()) : std::string();
}

// The kernel's own name for an open file.
std::string RealPathOfOpenFile(int fd) {
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    char target[PATH_MAX];
    ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) return std::string();
    return std::string(target, static_cast<size_t>(length));
}

} // namespace

AlbumBoundary::AlbumBoundary(const std::string& albumFolder) {
    root_ = RealPathOf(albumFolder);
    if (root_.empty()) root_ = ResolvedPath(albumFolder);
}

bool AlbumBoundary::Holds(const std::string& path) const {
    std::string resolved = RealPathOf(path);
    return !resolved.empty() && IsPathInside(resolved, root_);
}

bool AlbumBoundary::HoldsOpenFile(int fd) const {
    std::string resolved = RealPathOfOpenFile(fd);
    return !resolved.empty() && IsPathInside(resolved, root_);
}

} // namespace kestor
