/*
 * Table model over the album folder on show. It observes the project, so every insertion, removal,
 * swap and edit is wrapped in the matching begin/end model calls. Thumbnails are kept per folder
 * in a map, one slot per photo, and are shifted during the "about to" notifications so they stay
 * aligned with photo indexes. Missing slots are requested from a loader in one batch. Results
 * carry a load id and are matched back by path, so stale results are dropped and moved photos are
 * found again. Clearing the tree cancels the load and forgets every folder pointer.
 */
#include "shell/AlbumListModel.h"

#include "platform/PathText.h"
#include "shell/ThumbnailLoaderBridge.h"

#include <QImage>

#include <algorithm>

namespace kestor {

AlbumListModel::AlbumListModel(AlbumProject& project, QObject* parent)
    : QAbstractTableModel(parent), project_(project), loader_(new ThumbnailLoaderBridge(this)) {
    // The model stays registered for its whole life. The destructor unregisters it so the project
    // does not call into a destroyed model.
    project_.AddObserver(this);
    connect(loader_, &ThumbnailLoaderBridge::ThumbnailReady, this,
            &AlbumListModel::OnThumbnailReady);
}

AlbumListModel::~AlbumListModel() {
    project_.RemoveObserver(this);
}

void AlbumListModel::ShowFolder(AlbumFolder* folder) {
    beginResetModel();
    folder_ = folder;
    // Sizes the folder's slots to its photo count. This creates the entry on first show and keeps
    // thumbnails already made.
    if (folder_) ThumbnailsOf(*folder_).resize(folder_->Images.size());
    endResetModel();
    // Runs after the reset, so the view already shows the new folder when loading starts.
    LoadMissingThumbnails();
}

bool AlbumListModel::AddImages(const std::string& directory, const std::vector<std::string>& names,
                               const std::vector<QPixmap>& thumbnails) {
    if (!folder_ || names.empty()) return false;
    const size_t first = folder_->Images.size();
    project_.AddImages(*folder_, directory, names);
    std::vector<QPixmap>& list = ThumbnailsOf(*folder_);
    // Writes at first + i, so the folder's list must already cover the added photos; ImagesAdded
    // grows it when the project announces them. Photos without a supplied thumbnail stay null and
    // are requested just below.
    for (size_t i = 0; i < names.size() && i < thumbnails.size(); ++i)
        list[first + i] = thumbnails[i];
    if (!names.empty())
        Q_EMIT dataChanged(index(static_cast<int>(first), ImageColumn),
                           index(static_cast<int>(first + names.size() - 1), ImageColumn));
    LoadMissingThumbnails();
    return true;
}

QPixmap AlbumListModel::Thumbnail(int row) const {
    if (!folder_) return QPixmap();
    // Using find instead of ThumbnailsOf keeps this method const and adds no map entry for a
    // folder not seen yet.
    auto found = thumbnails_.find(folder_);
    if (found == thumbnails_.end() || row < 0 || static_cast<size_t>(row) >= found->second.size())
        return QPixmap();
    return found->second[static_cast<size_t>(row)];
}

int AlbumListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !folder_) return 0;
    return static_cast<int>(folder_->Images.size());
}

int AlbumListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AlbumListModel::data(const QModelIndex& index, int role) const {
    if (!folder_ || !index.isValid() || index.row() >= rowCount()) return QVariant();
    const size_t row = static_cast<size_t>(index.row());
    const AlbumImage& image = folder_->Images[row];
    if (role == Qt::DecorationRole && index.column() == ImageColumn) return Thumbnail(index.row());
    if (role == Qt::AccessibleTextRole && index.column() == ImageColumn)
        return QString::fromStdString(image.ImgLabel);
    if (role == Qt::ToolTipRole && index.column() == FileNameColumn)
        return QString::fromStdString(folder_->ImagePaths[row]);
    // For the other columns, the accessible text falls through to the same strings as the display
    // text.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return QVariant();
    switch (index.column()) {
    case LabelColumn:
        return QString::fromStdString(image.ImgLabel);
    case CommentColumn:
        // An empty comment shows a translated hint instead of a blank cell.
        return image.Comment.empty() ? tr(CommentPlaceholder())
                                     : QString::fromStdString(image.Comment);
    case FileNameColumn:
        return QString::fromStdString(folder_->ImagePaths[row]);
    default:
        return QVariant();
    }
}

QVariant AlbumListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    switch (section) {
    case ImageColumn:
        return tr("Image");
    case LabelColumn:
        return tr("Label");
    case CommentColumn:
        return tr("Comment");
    case FileNameColumn:
        return tr("File Name");
    default:
        return QVariant();
    }
}

std::vector<QPixmap>& AlbumListModel::ThumbnailsOf(const AlbumFolder& folder) {
    // operator[] creates an empty list for a folder not seen before.
    return thumbnails_[&folder];
}

void AlbumListModel::TreeAboutToBeCleared() {
    // Every folder record is about to go: nothing may point at them after.
    if (loader_->HasLoader()) loader_->Loader().CancelAndWait();
    loadFolder_ = nullptr;
    loadRows_.clear();
    beginResetModel();
    folder_ = nullptr;
    thumbnails_.clear();
    endResetModel();
}

void AlbumListModel::ImagesAboutToBeAdded(const AlbumFolder& folder, size_t first, size_t count) {
    if (&folder == folder_)
        beginInsertRows(QModelIndex(), static_cast<int>(first),
                        static_cast<int>(first + count - 1));
}

void AlbumListModel::ImagesAdded(const AlbumFolder& folder, size_t first, size_t count) {
    std::vector<QPixmap>& list = ThumbnailsOf(folder);
    // The list follows the folder's new photo count for any folder, shown or not, so slots stay
    // aligned; the new slots stay null until loaded.
    list.resize(folder.Images.size());
    if (&folder == folder_) endInsertRows();
}

void AlbumListModel::ImagesAboutToBeRemoved(const AlbumFolder& folder, size_t first, size_t count) {
    if (&folder == folder_)
        beginRemoveRows(QModelIndex(), static_cast<int>(first),
                        static_cast<int>(first + count - 1));
    std::vector<QPixmap>& list = ThumbnailsOf(folder);
    // Thumbnails leave in the "about to" step, while the view is between begin and end. The range
    // is clamped, so first 2 and count 3 on a 4-slot list erase only slots 2 and 3.
    if (first < list.size())
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(first),
                   list.begin() +
                       static_cast<std::ptrdiff_t>(std::min(list.size(), first + count)));
}

void AlbumListModel::ImagesRemoved(const AlbumFolder& folder, size_t, size_t) {
    if (&folder == folder_) endRemoveRows();
}

void AlbumListModel::ImagesAboutToBeSwapped(const AlbumFolder& folder, size_t index) {
    // Row index + 1 moves in front of row index.
    if (&folder == folder_)
        beginMoveRows(QModelIndex(), static_cast<int>(index + 1), static_cast<int>(index + 1),
                      QModelIndex(), static_cast<int>(index));
    std::vector<QPixmap>& list = ThumbnailsOf(folder);
    if (index + 1 < list.size()) std::swap(list[index], list[index + 1]);
}

void AlbumListModel::ImagesSwapped(const AlbumFolder& folder, size_t) {
    if (&folder == folder_) endMoveRows();
}

void AlbumListModel::ImageChanged(const AlbumFolder& folder, size_t row) {
    if (&folder != folder_) return;
    // Only columns 1 and 2, label and comment, are repainted; the thumbnail and path cells are not
    // signalled.
    Q_EMIT dataChanged(index(static_cast<int>(row), LabelColumn),
                       index(static_cast<int>(row), CommentColumn));
}

void AlbumListModel::LoadMissingThumbnails() {
    if (!folder_) return;
    // The loader is created lazily, with the pixel ratio known at that moment.
    if (!loader_->HasLoader()) loader_->CreateLoader(ratio_);
    std::vector<QPixmap>& list = ThumbnailsOf(*folder_);
    std::vector<std::string> paths;
    std::vector<std::pair<std::string, size_t>> rows;
    // Only null slots are requested, and the loop stops at the shorter of the slot list and the
    // path list.
    for (size_t i = 0; i < list.size() && i < folder_->ImagePaths.size(); ++i) {
        if (!list[i].isNull()) continue;
        paths.push_back(folder_->ImagePaths[i]);
        rows.emplace_back(folder_->ImagePaths[i], i);
    }
    if (paths.empty()) return;
    // Any running load is cancelled first, so one load is in flight at a time and loadRows_
    // matches its request order.
    loader_->Loader().CancelAndWait();
    loadFolder_ = folder_;
    loadRows_ = std::move(rows);
    // load_ keeps the id returned by Load, and results tagged with any other id are ignored.
    load_ = loader_->Loader().Load(std::string(), std::move(paths));
}

void AlbumListModel::OnThumbnailReady(quint64 load, int requestRow, const QImage& image) {
    // A result is dropped when it belongs to an older load, arrives after the tree was cleared, or
    // carries a request row outside the batch.
    if (load != load_ || !loadFolder_ || requestRow < 0 ||
        static_cast<size_t>(requestRow) >= loadRows_.size())
        return;
    const auto& [path, photo] = loadRows_[static_cast<size_t>(requestRow)];
    // The photo may have moved or gone since the request: find it by its path
    // near where it was, and leave the thumbnail out when it is not there.
    const AlbumFolder& folder = *loadFolder_;
    size_t row = photo;
    if (row >= folder.ImagePaths.size() || folder.ImagePaths[row] != path) {
        auto found = std::find(folder.ImagePaths.begin(), folder.ImagePaths.end(), path);
        if (found == folder.ImagePaths.end()) return;
        row = static_cast<size_t>(found - folder.ImagePaths.begin());
    }
    std::vector<QPixmap>& list = ThumbnailsOf(folder);
    // A slot filled in the meantime, for example by a thumbnail from the browser, is kept.
    if (row >= list.size() || !list[row].isNull()) return;
    QPixmap pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    if (pixmap.isNull()) {
        // Undecodable: a neutral grey slot, so it is not asked for again.
        pixmap = QPixmap(QSize(120, 80) * ratio_);
        pixmap.fill(QColor(228, 228, 228));
    }
    pixmap.setDevicePixelRatio(ratio_);
    list[row] = pixmap;
    // A thumbnail for a folder no longer on show is stored but triggers no repaint.
    if (&folder == folder_)
        Q_EMIT dataChanged(index(static_cast<int>(row), ImageColumn),
                           index(static_cast<int>(row), ImageColumn), {Qt::DecorationRole});
}

} // namespace kestor
