#pragma once
// The folder the user is browsing on disk: its picture files and which one is
// selected. The document owns one; the folder browser sets the folder, the
// thumbnail view selects a picture.
//
// Decoding the selected picture and reading its information are the document's
// next steps, not done here: after SelectImage reports a change, the caller
// frees its current picture and, when SelectedPath() is not empty, decodes that
// file. Likewise the caller stops the thumbnail loader before SetFolder and
// starts it again afterwards, because the loader reads FileNames.

#include <string>
#include <vector>

namespace kestor {

class BrowsedFolder {
public:
    // Lists the picture files of path, in listing order, names as listed. An
    // empty path only empties the list and keeps the current folder. The
    // selection is reset in either case.
    void SetFolder(const std::string& path);

    // Makes the index-th picture current. False when index was already the
    // selected one (nothing changed). An index outside FileNames selects nothing
    // but still counts as a change.
    bool SelectImage(int index);

    const std::string& CurrentFolder() const { return currentFolder_; }
    const std::vector<std::string>& FileNames() const { return fileNames_; }
    int SelectedIndex() const { return selectedIndex_; }
    // The name of the last picture selected, as listed.
    const std::string& CurrentFileName() const { return currentFileName_; }
    // The full path of the selected picture; empty when none is selected.
    std::string SelectedPath() const;

private:
    std::string currentFolder_;
    std::vector<std::string> fileNames_;
    int selectedIndex_ = -1;
    std::string currentFileName_;
};

} // namespace kestor
