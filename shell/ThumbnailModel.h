#pragma once
// The rows of the thumbnail view: one per picture of the browsed folder, with
// its name and, once the loader has made it, its thumbnail. Rows and
// thumbnails arrive from the loader; events of a load that is no longer the
// current one are dropped, so a slow old folder never shows among the new rows.

#include <QAbstractListModel>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include <vector>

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
    struct Row {
        QString Name;
        QPixmap Pixmap;
        bool Made = false;
    };

    QPixmap PendingPixmap() const;
    QPixmap FromImage(const QImage& image) const;

    std::vector<Row> rows_;
    quint64 currentLoad_ = 0;
    double ratio_ = 1.0;
    mutable QPixmap placeholder_;
    mutable QPixmap pending_;
};
