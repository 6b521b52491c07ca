#include "platform/AtomicFile.h"

#include "platform/RetryOnEintr.h"
#include "platform/UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kestor {

namespace fs = std::filesystem;

namespace {

// Removes the temporary file unless the rename has taken it over.
class TemporaryName {
public:
    ~TemporaryName() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    void Set(const std::string& path) { path_ = path; }
    const std::string& Get() const { return path_; }
    void Release() { path_.clear(); }

private:
    std::string path_;
};

bool CreateParentFolder(const fs::path& target) {
    fs::path folder = target.parent_path();
    if (folder.empty()) return true;
    std::error_code error;
    fs::create_directories(folder, error);
    return !error && fs::is_directory(folder, error);
}

// A fresh name beside the target, opened exclusively so two writers (or two
// threads) never share a temporary file.
int OpenTemporaryBeside(const std::string& path, mode_t mode, TemporaryName& name) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = path + ".tmp." + std::to_string(::getpid()) + "." +
                                std::to_string(counter.fetch_add(1));
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            name.Set(candidate);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool WriteAll(int fd, const char* data, size_t size) {
    size_t written = 0;
    while (written < size) {
        ssize_t n = RetryOnEintr([&] { return ::write(fd, data + written, size - written); });
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself durable; a failure here does not undo the write.
void SyncFolderOf(const fs::path& target) {
    fs::path folder = target.parent_path();
    UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen()) ::fsync(dir.Get());
}

} // namespace

bool WriteFileAtomically(const std::string& path, const char* data, size_t size,
                         const AtomicWriteOptions& options) {
    if (path.empty()) return false;
    if (options.CreateFolder && !CreateParentFolder(path)) return false;
    TemporaryName temporary;
    UniqueFd file(OpenTemporaryBeside(path, options.Mode, temporary));
    if (!file.IsOpen()) return false;
    if (!WriteAll(file.Get(), data, size)) return false;
    if (options.Sync && ::fsync(file.Get()) != 0) return false;
    if (!file.Close()) return false;
    if (::rename(temporary.Get().c_str(), path.c_str()) != 0) return false;
    temporary.Release();
    if (options.Sync) SyncFolderOf(path);
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, mode_t mode) {
    AtomicWriteOptions options;
    options.Mode = mode;
    return WriteFileAtomically(path, bytes.data(), bytes.size(), options);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    // Opening a FIFO for reading waits for a writer that may never come; not
    // waiting lets the check below turn it away like any other non-file.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.IsOpen()) return false;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return false;
    }
    std::string contents;
    contents.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = RetryOnEintr([&] { return ::read(file.Get(), buffer, sizeof buffer); });
        if (n < 0) return false;
        if (n == 0) break;
        contents.append(buffer, static_cast<size_t>(n));
    }
    bytes = std::move(contents);
    return true;
}

} // namespace kestor
