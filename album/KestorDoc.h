#pragma once
// The application's single document: the folder the user is browsing, its
// picture files, the selected picture decoded, and that picture's information.
// The folder browser sets the folder, the thumbnail view selects a picture, the
// photo preview and the slide show read and replace the picture.
//
// The picture is shared with the main window's worker thread (which turns it
// for the preview), so it is only handed over under PictureLock; the turn and
// the drawing work on their own copy outside the lock. Pictures are immutable
// pixel buffers underneath, so a copy costs no pixels.

#include "album/BrowsedFolder.h"
#include "engine/ImageInfo.h"
#include "imaging/Picture.h"

#include <mutex>
#include <string>
#include <vector>

namespace kestor {

class ThumbnailLoader;

// What SelectImage did, for the views to follow.
struct SelectOutcome {
    bool Changed = false;  // another picture (or none) is selected now
    bool Decoded = false;  // CurrentPicture holds the selected picture
    bool InfoRead = false; // CurrentInfo describes it (the info pane may refresh)
};

// What saving the turned picture over its file did.
enum class SaveOutcome {
    NoPicture, // nothing selected: nothing asked, nothing written
    NoEncoder, // the file's type cannot be written (anything but bmp, jpg, gif)
    Failed,    // the write failed; the file and the picture are as they were
    Saved,     // written, and the picture reloaded from the file
};

class CKestorDoc {
public:
    CKestorDoc() = default;
    CKestorDoc(const CKestorDoc&) = delete;
    CKestorDoc& operator=(const CKestorDoc&) = delete;

    // The loader that reads FileNames; SetFolder stops it before changing the
    // list and restarts it afterwards. nullptr for none.
    void AttachLoader(ThumbnailLoader* loader) { loader_ = loader; }

    // Lists the pictures of a newly browsed folder (an empty path empties the
    // list), frees the current picture and restarts the thumbnail loader.
    void SetFolder(const std::string& path);

    // Makes picture `index` of FileNames current: decodes it and reads its
    // information. Nothing happens when it already is.
    SelectOutcome SelectImage(int index);

    const std::string& CurrentFolder() const { return browsed_.CurrentFolder(); }
    const std::vector<std::string>& FileNames() const { return browsed_.FileNames(); }
    int SelectedIndex() const { return browsed_.SelectedIndex(); }
    const std::string& CurrentFileName() const { return browsed_.CurrentFileName(); }
    // Full path of the selected picture; empty when none is selected.
    std::string SelectedPath() const { return browsed_.SelectedPath(); }
    // Full path of picture `index` of FileNames; empty when out of range.
    std::string PathOf(int index) const;
    const ImageInfo& CurrentInfo() const { return currentInfo_; }

    // Locked hand-over of CurrentPicture. GetPicture's result is the caller's
    // own (an invalid picture when there is none).
    Picture GetPicture() const;
    void SetPicture(Picture picture);
    void ClearPicture();
    bool HasPicture() const;

    // Saves the current picture over its file, by the file's extension
    // ("jpg" as JPEG at the encoder's default quality, "bmp", "gif"), then
    // reloads it. `thumbnailSource` receives the saved picture for the
    // thumbnail view to refresh its entry.
    SaveOutcome SaveCurrentPicture(Picture* thumbnailSource = nullptr);

    // The document's reset: frees the picture.
    void DeleteContents() { ClearPicture(); }

private:
    BrowsedFolder browsed_;
    ThumbnailLoader* loader_ = nullptr;
    mutable std::mutex PictureLock;
    Picture currentPicture_;
    ImageInfo currentInfo_{};
};

} // namespace kestor
