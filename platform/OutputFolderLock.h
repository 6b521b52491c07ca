#pragma once
// A generation run's hold on its output folder, so that two runs never write
// into one folder at once (the pages of one beside the images of the other, or
// one emptying the folder while the other writes). The lock is a file in
// Kestor's cache folder named after the folder's resolved path and locked with
// flock(2): the system drops it when the process ends, however it ends, and
// nothing is added to the album, which is zipped and uploaded as it stands.
//
// The same file remembers that a Kestor run has written into the folder, so a
// later run knows that the pages it finds there are Kestor's to replace.
//
// Holders in one process share one lock: a run holds it while its settings
// empty the folder. Locks are the user's own (they live in the user's cache
// folder); when that folder cannot be written, runs go unlocked.

#include <memory>
#include <string>

namespace kestor {

class OutputFolderLock {
public:
    // Takes the lock of `folder` without waiting.
    explicit OutputFolderLock(const std::string& folder);

    // True when another process holds the folder: nothing may be written there
    // until it lets go.
    bool IsBusy() const { return busy_; }

    // True when a Kestor run has marked the folder as one it writes into.
    bool HasKestorMark() const;
    // Marks the folder as written by Kestor. False when that could not be kept.
    bool SetKestorMark();

private:
    struct Hold;
    static std::shared_ptr<Hold> Take(const std::string& folder, bool& busy);

    std::shared_ptr<Hold> hold_;
    bool busy_ = false;
};

// What the user is told when another run holds the folder.
std::string OutputFolderBusyMessage(const std::string& folder);

} // namespace kestor
