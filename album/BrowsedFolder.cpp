/*
 * Lists the picture files of one disk folder and tracks which of them is selected by index,
 * building full paths on demand.
 */
#include "album/BrowsedFolder.h"

#include "album/PictureFiles.h"
#include "platform/DirectoryListing.h"
#include "platform/PathText.h"

namespace kestor {

void BrowsedFolder::SetFolder(const std::string& path) {
    fileNames_.clear();
    if (!path.empty()) {
        currentFolder_ = path;
        for (const DirectoryEntry& entry : ListDirectory(path)) {
            if (entry.IsDirectory) continue;
            // Kept as listed so the file opens; only the test sees it lower-cased.
            if (IsImageFile(AsciiLower(entry.Name))) fileNames_.push_back(entry.Name);
        }
    }
    // A new listing invalidates the old index, so the selection is reset even for an empty path.
    selectedIndex_ = -1;
}

bool BrowsedFolder::SelectImage(int index) {
    if (index == selectedIndex_) return false;
    selectedIndex_ = index;
    // An out-of-range index leaves currentFileName_ at the last valid name.
    if (index >= 0 && static_cast<size_t>(index) < fileNames_.size())
        currentFileName_ = fileNames_[static_cast<size_t>(index)];
    return true;
}

std::string BrowsedFolder::SelectedPath() const {
    if (selectedIndex_ < 0 || static_cast<size_t>(selectedIndex_) >= fileNames_.size())
        return std::string();
    return EnsureTrailingSeparator(currentFolder_) +
           fileNames_[static_cast<size_t>(selectedIndex_)];
}

} // namespace kestor
