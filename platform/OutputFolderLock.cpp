/*
 * Keeps one lock file per resolved output folder in the cache folder and holds it with a
 * non-blocking flock. Within one process, a registry of weak pointers keyed by resolved path hands
 * every OutputFolderLock of a folder the same Hold. The lock is dropped when the last of them
 * goes. The lock file's content is the Kestor mark: the resolved path followed by a newline.
 */
#include "OutputFolderLock.h"

#include "PathText.h"
#include "ProgramFolders.h"
#include "UniqueFd.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace kestor {

namespace fs = std::filesystem;

struct OutputFolderLock::Hold {
    UniqueFd Fd;        // closing it drops the lock
    std::string Folder; // resolved; also the mark's text
};

namespace {

// FNV-1a: a stable name for any path, however long or odd its bytes.
std::string LockFileName(const std::string& folder) {
    uint64_t hash = 14695981039346656037ull;
    for (char c : folder) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits plus the terminating zero.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return name;
}

int OpenLockFile(const std::string& folder) {
    // Errors are ignored here: if the folder cannot be made, open returns -1 and Take gives no
    // hold, so the run goes unlocked.
    std::string directory = CacheFolder() + "output-folders/";
    std::error_code ignored;
    fs::create_directories(directory, ignored);
    std::string path = directory + LockFileName(folder);
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Weak pointers keep no Hold alive. Once every holder is gone, the entry expires and the next Take
// opens and locks the file afresh.
std::map<std::string, std::weak_ptr<void>>& Registry() {
    static std::map<std::string, std::weak_ptr<void>> holds;
    return holds;
}

} // namespace

std::shared_ptr<OutputFolderLock::Hold> OutputFolderLock::Take(const std::string& folder,
                                                               bool& busy) {
    // Resolving first lets two spellings of one folder share one entry and one lock file.
    std::string resolved = ResolvedPath(folder);
    // Held across the lookup, open and flock, so two threads cannot both open and lock the same
    // folder.
    std::lock_guard<std::mutex> guard(RegistryMutex());
    std::weak_ptr<void>& entry = Registry()[resolved];
    if (auto shared = std::static_pointer_cast<Hold>(entry.lock())) return shared;

    auto hold = std::make_shared<Hold>();
    hold->Folder = resolved;
    hold->Fd = UniqueFd(OpenLockFile(resolved));
    if (!hold->Fd.IsOpen()) return nullptr;
    if (::flock(hold->Fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        // Only EWOULDBLOCK means another process has it. The registry entry is left empty, so a
        // later Take tries again.
        busy = true;
        return nullptr;
    }
    entry = hold;
    return hold;
}

OutputFolderLock::OutputFolderLock(const std::string& folder) {
    hold_ = Take(folder, busy_);
}

bool OutputFolderLock::HasKestorMark() const {
    if (!hold_) return false;
    std::string mark = hold_->Folder + "\n";
    // One byte longer than the mark, so a file with extra text reads more than the mark's length
    // and fails. For "/out", the mark "/out\n" is 5 bytes, and only a read of exactly those 5
    // counts.
    std::string text(mark.size() + 1, '\0');
    ssize_t read = ::pread(hold_->Fd.Get(), text.data(), text.size(), 0);
    return read == static_cast<ssize_t>(mark.size()) && text.compare(0, mark.size(), mark) == 0;
}

bool OutputFolderLock::SetKestorMark() {
    if (!hold_) return false;
    std::string mark = hold_->Folder + "\n";
    // Emptied first so that a longer earlier content leaves no tail after the new mark.
    if (::ftruncate(hold_->Fd.Get(), 0) != 0) return false;
    return ::pwrite(hold_->Fd.Get(), mark.data(), mark.size(), 0) ==
           static_cast<ssize_t>(mark.size());
}

std::string OutputFolderBusyMessage(const std::string& folder) {
    return "Another Kestor run is writing into the output folder " + folder +
           ". Please wait until it has finished, or choose another output folder.";
}

} // namespace kestor
