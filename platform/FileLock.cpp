#include "platform/FileLock.h"

#include "platform/RetryOnEintr.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace kestor {

namespace {

void CreateFolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
}

bool LockExclusively(int fd) {
    return RetryOnEintr([fd] { return ::flock(fd, LOCK_EX); }) == 0;
}

} // namespace

FileLock::FileLock(const std::string& lockPath) {
    CreateFolderOf(lockPath);
    // Not inherited by programs Kestor starts (browser, mail client), which
    // could otherwise keep the lock long after Kestor let it go.
    UniqueFd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd.IsOpen() || !LockExclusively(fd.Get())) return;
    fd_ = std::move(fd);
}

std::string FileLock::LockPathFor(const std::string& statePath) {
    return statePath + ".lock";
}

} // namespace kestor
