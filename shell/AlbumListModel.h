#pragma once
// The photos of the album folder on show, as the album list's rows: thumbnail,
// label, comment and source path; row i is photo i. It mirrors every change
// the project announces and keeps each folder's thumbnails in step with its
// photos (added, removed, swapped), making missing ones on a loader thread.

#include "album/AlbumProject.h"

#include <QAbstractTableModel>
#include <QPixmap>

#include <map>
#include <vector>

namespace kestor {

class ThumbnailLoaderBridge;

class AlbumListModel : public QAbstractTableModel, private AlbumProjectObserver {
    Q_OBJECT
public:
    enum Column { ImageColumn, LabelColumn, CommentColumn, FileNameColumn, ColumnCount };

    static const char* CommentPlaceholder() { return "<double click me to add comment>"; }

    AlbumListModel(AlbumProject& project, QObject* parent = nullptr);
    ~AlbumListModel() override;

    // Shows the photos of `folder` (nullptr: none), making the thumbnails it
    // lacks in the background.
    void ShowFolder(AlbumFolder* folder);
    AlbumFolder* CurrentFolder() const { return folder_; }
    AlbumProject& Project() const { return project_; }

    // Appends pictures of the browsed folder to the folder on show, each with
    // the thumbnail the browser made for it (a null pixmap: made here later).
    // Nothing happens without a folder on show.
    bool AddImages(const std::string& directory, const std::vector<std::string>& names,
                   const std::vector<QPixmap>& thumbnails);

    QPixmap Thumbnail(int row) const;
    void SetDevicePixelRatio(double ratio) { ratio_ = ratio; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void TreeAboutToBeCleared() override;
    void ImagesAboutToBeAdded(const AlbumFolder& folder, size_t first, size_t count) override;
    void ImagesAdded(const AlbumFolder& folder, size_t first, size_t count) override;
    void ImagesAboutToBeRemoved(const AlbumFolder& folder, size_t first, size_t count) override;
    void ImagesRemoved(const AlbumFolder& folder, size_t first, size_t count) override;
    void ImagesAboutToBeSwapped(const AlbumFolder& folder, size_t index) override;
    void ImagesSwapped(const AlbumFolder& folder, size_t index) override;
    void ImageChanged(const AlbumFolder& folder, size_t index) override;

    void LoadMissingThumbnails();
    void OnThumbnailReady(quint64 load, int row, const QImage& image);
    std::vector<QPixmap>& ThumbnailsOf(const AlbumFolder& folder);

    AlbumProject& project_;
    AlbumFolder* folder_ = nullptr;
    // Per folder, one entry per photo; a null pixmap is not made yet.
    std::map<const AlbumFolder*, std::vector<QPixmap>> thumbnails_;
    ThumbnailLoaderBridge* loader_;
    // What the running load makes: the folder and, per request row, its path
    // and photo index at the time of the request.
    const AlbumFolder* loadFolder_ = nullptr;
    std::vector<std::pair<std::string, size_t>> loadRows_;
    quint64 load_ = 0;
    double ratio_ = 1.0;
};

} // namespace kestor
