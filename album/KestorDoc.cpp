/*
 * Ties the browsed folder to the thumbnail loader, the decoded current picture and its image
 * information, and saves that picture back under its own name. currentPicture_ is set, cleared and
 * copied under PictureLock, and GetPicture hands out copies.
 */
#include "album/KestorDoc.h"

#include "album/ThumbnailLoader.h"
#include "imaging/ExifReader.h"
#include "imaging/ImageEncoders.h"
#include "imaging/PictureIo.h"
#include "platform/PathText.h"

#include <utility>

namespace kestor {

void CKestorDoc::SetFolder(const std::string& path) {
    // The loader reads the file list, so it is stopped before SetFolder changes the list and
    // restarted on the new one.
    if (loader_) loader_->CancelAndWait();
    // An empty path keeps the browsed folder, so the picture on show stays too.
    if (!path.empty()) ClearPicture();
    browsed_.SetFolder(path);
    if (loader_) loader_->Load(browsed_.CurrentFolder(), browsed_.FileNames());
}

SelectOutcome CKestorDoc::SelectImage(int index) {
    SelectOutcome outcome;
    if (!browsed_.SelectImage(index)) return outcome;
    outcome.Changed = true;
    ClearPicture();
    std::string path = browsed_.SelectedPath();
    if (path.empty()) return outcome;

    Picture picture;
    if (LoadPicture(path, picture).IsOk()) {
        SetPicture(std::move(picture));
        outcome.Decoded = true;
    }
    ImageInfo info{};
    // Information is read even when decoding failed, in which case no picture is passed in.
    if (ReadImageInfo(path, outcome.Decoded ? &currentPicture_ : nullptr, info).IsOk()) {
        currentInfo_ = info;
        outcome.InfoRead = true;
    }
    return outcome;
}

std::string CKestorDoc::PathOf(int index) const {
    const std::vector<std::string>& names = browsed_.FileNames();
    if (index < 0 || static_cast<size_t>(index) >= names.size()) return std::string();
    return EnsureTrailingSeparator(browsed_.CurrentFolder()) + names[static_cast<size_t>(index)];
}

Picture CKestorDoc::GetPicture() const {
    std::lock_guard<std::mutex> lock(PictureLock);
    return currentPicture_;
}

void CKestorDoc::SetPicture(Picture picture) {
    std::lock_guard<std::mutex> lock(PictureLock);
    currentPicture_ = std::move(picture);
}

void CKestorDoc::ClearPicture() {
    std::lock_guard<std::mutex> lock(PictureLock);
    currentPicture_ = Picture();
}

bool CKestorDoc::HasPicture() const {
    std::lock_guard<std::mutex> lock(PictureLock);
    return currentPicture_.IsValid();
}

SaveOutcome CKestorDoc::SaveCurrentPicture(Picture* thumbnailSource) {
    // Works on a copy so that the lock is not held while encoding.
    Picture copy = GetPicture();
    if (!copy.IsValid()) return SaveOutcome::NoPicture;
    std::string target = browsed_.SelectedPath();
    if (target.empty()) return SaveOutcome::NoPicture;
    if (FindEncoder(MimeTypeForOwnName(target)) < 0) return SaveOutcome::NoEncoder;

    // The file is replaced only once the new one is complete; on failure the
    // turned picture stays on show, so the user's work is not lost.
    if (!SavePictureUnderOwnName(copy, target).IsOk()) return SaveOutcome::Failed;
    if (thumbnailSource) *thumbnailSource = copy;
    Picture reloaded;
    // Shows the file as written when it decodes again; otherwise the copy that was saved stays on
    // show.
    SetPicture(LoadPicture(target, reloaded).IsOk() ? std::move(reloaded) : std::move(copy));
    return SaveOutcome::Saved;
}

} // namespace kestor
