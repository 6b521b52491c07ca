/*
 * Lists one folder's entries, passes over those named in `keep` or leading to an album output
 * directory, and then removes all the others recursively, stopping at the first removal that
 * fails.
 */
#include "OutputPruning.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace kestor {

namespace fs = std::filesystem;

namespace {

// True when `path` is an output directory of the album or lies on the way to one.
bool HoldsOutputDirectory(const std::string& path, const std::set<std::string>& outputDirectories) {
    // The set is sorted, so lower_bound finds the first entry that could start with path + "/".
    // The slash keeps "out/Day" from matching "out/Day1/", while "out/Day1" matches both
    // "out/Day1/" and "out/Day1/x/".
    const std::string prefix = path + "/";
    auto found = outputDirectories.lower_bound(prefix);
    return found != outputDirectories.end() && found->compare(0, prefix.size(), prefix) == 0;
}

} // namespace

Status PruneFolder(const std::string& folder, const std::set<std::string>& keep,
                   const std::set<std::string>& outputDirectories) {
    std::error_code error;
    fs::directory_iterator entries(folder, error), end;
    if (error) {
        // A folder that does not exist has nothing to prune.
        if (error == std::errc::no_such_file_or_directory) return Status::Ok();
        return MakeFailure(FailureCode::Unwritable,
                           "The folder " + folder + " cannot be read: " + error.message() + ".");
    }
    // Listed first and removed after: the folder does not change under the walk.
    std::vector<fs::path> stale;
    // increment(error) reports a read failure through `error` instead of throwing.
    for (; !error && entries != end; entries.increment(error)) {
        const fs::path& path = entries->path();
        if (keep.count(path.filename().string())) continue;
        if (HoldsOutputDirectory(path.string(), outputDirectories)) continue;
        stale.push_back(path);
    }
    if (error)
        return MakeFailure(FailureCode::Unwritable,
                           "The folder " + folder + " cannot be read: " + error.message() + ".");
    for (const fs::path& path : stale) {
        std::error_code removeError;
        // remove_all takes files and whole subfolders. Entries removed before a failure stay
        // removed.
        fs::remove_all(path, removeError);
        if (removeError)
            return MakeFailure(FailureCode::Unwritable,
                               "The earlier file " + path.string() +
                                   " cannot be removed: " + removeError.message() + ".");
    }
    return Status::Ok();
}

} // namespace kestor
