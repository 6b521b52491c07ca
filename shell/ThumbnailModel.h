#pragma once
// The rows of the thumbnail view: one per picture of the browsed folder, with
// its name and, once the loader has made it, its thumbnail. Rows and
// thumbnails arrive from the loader; events of a load that is no longer the
// current one are dropped, so a slow old folder never shows among the new rows.
//
// A folder may hold thousands of photos, and a 32-bit pixmap per row costs
// 150 KB at a device pixel ratio of 2. Each thumbnail is therefore kept as a
// small JPEG, and only the rows the view paints are decoded into pixmaps, in a
// cache of bounded size.

#include <QAbstractListModel>
#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include <vector>

namespace kestor {

class ThumbnailModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ThumbnailModel(QObject* parent = nullptr);

    // The list pixel size of a thumbnail (120 x 80) and the device pixel ratio
    // the loader makes them at.
    static QSize ThumbnailSize();
    void SetDevicePixelRatio(double ratio) { ratio_ = ratio; }

    // Empties the rows and waits for the rows of load `load`.
    void StartLoad(quint64 load);
    quint64 CurrentLoad() const { return currentLoad_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // The thumbnail of `row` as the album takes it: the made one, or an empty
    // (null) pixmap while it is not made yet.
    QPixmap Thumbnail(int row) const;
    bool HasThumbnail(int row) const;
    // Replaces one row's thumbnail (after the picture was saved turned).
    void ReplaceThumbnail(int row, const QImage& image);

    // A neutral placeholder for pictures that cannot be decoded.
    QPixmap PlaceholderPixmap() const;

public Q_SLOTS:
    void OnRowsInserted(quint64 load, int first, const QStringList& names);
    void OnThumbnailReady(quint64 load, int row, const QImage& thumbnail);
    void OnLoadFinished(quint64 load, bool cancelled);

Q_SIGNALS:
    void LoadDone(quint64 load);

private:
    enum class Look : quint8 {
        Pending, // not made yet
        Made,    // its own pixels, in `Bytes`
        Broken,  // could not be decoded: the placeholder
    };

    struct Row {
        QString Name;
        QByteArray Bytes; // the made thumbnail, compressed
        Look State = Look::Pending;
    };

    void StoreThumbnail(int row, const QImage& image);
    QPixmap MadePixmap(int row) const;
    QPixmap PendingPixmap() const;
    QPixmap FromImage(const QImage& image) const;

    std::vector<Row> rows_;
    // Pixmaps of the rows drawn lately, by row; the cost is in kilobytes.
    mutable QCache<int, QPixmap> pixmaps_;
    quint64 currentLoad_ = 0;
    double ratio_ = 1.0;
    mutable QPixmap placeholder_;
    mutable QPixmap pending_;
};

} // namespace kestor
