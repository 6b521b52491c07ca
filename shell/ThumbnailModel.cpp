/*
 * Keeps one Row per picture, holding its name, its thumbnail as compressed bytes and a Look state,
 * and decodes pixmaps on demand into a QCache keyed by row and bounded by cost. Loader events come
 * through the three slots, which ignore every load except the one set by StartLoad. StoreThumbnail
 * is the single path that compresses, caches and announces a thumbnail. data() serves the name for
 * the text roles and the pending, made or placeholder pixmap for the decoration role, and drag
 * data lists the dragged rows as sorted, unique indices.
 */
#include "shell/ThumbnailModel.h"

#include "shell/ImageDragData.h"

#include <QBuffer>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace kestor {

namespace {

// Enough for every thumbnail on a large screen several times over, at any
// pixel ratio, while the rows themselves hold a tenth of that per thumbnail.
constexpr int kPixmapCacheKilobytes = 32 * 1024;
// Indistinguishable from the loader's pixels at list size.
constexpr int kJpegQuality = 90;

// Writes the image into memory in the given writer format and returns empty bytes when the write
// fails, for example when the format has no plug-in.
QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(kJpegQuality);
    if (!writer.write(image)) return QByteArray();
    return bytes;
}

// The thumbnail's pixels in little room: JPEG, or lossless PNG should the
// JPEG plug-in be missing (reading tells them apart).
QByteArray Compressed(const QImage& image) {
    const QByteArray jpeg = Encoded(image, "jpeg");
    return jpeg.isEmpty() ? Encoded(image, "png") : jpeg;
}

int CostInKilobytes(const QPixmap& pixmap) {
    // Assumes 4 bytes per pixel and is never below 1; a 240 x 160 pixmap costs 240 * 160 * 4 /
    // 1024 = 150.
    const qint64 bytes = qint64(pixmap.width()) * pixmap.height() * 4;
    return static_cast<int>(std::max<qint64>(1, bytes / 1024));
}

} // namespace

ThumbnailModel::ThumbnailModel(QObject* parent)
    : QAbstractListModel(parent), pixmaps_(kPixmapCacheKilobytes) {}

QSize ThumbnailModel::ThumbnailSize() {
    return QSize(120, 80);
}

void ThumbnailModel::StartLoad(quint64 load) {
    // Rows and cached pixmaps are cleared together, and the new load number makes late events of
    // the previous load fail the checks in the slots.
    beginResetModel();
    rows_.clear();
    pixmaps_.clear();
    currentLoad_ = load;
    endResetModel();
}

int ThumbnailModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return QVariant();
    const Row& row = rows_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return row.Name;
    case Qt::DecorationRole:
        // Pending rows show the grey frame; made and broken rows go through Thumbnail.
        return row.State == Look::Pending ? PendingPixmap() : Thumbnail(index.row());
    default:
        return QVariant();
    }
}

Qt::ItemFlags ThumbnailModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList ThumbnailModel::mimeTypes() const {
    return {kImageIndicesMimeType};
}

QMimeData* ThumbnailModel::mimeData(const QModelIndexList& indexes) const {
    // In list order, whichever thumbnail the drag started from.
    std::vector<size_t> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid()) rows.push_back(static_cast<size_t>(index.row()));
    // Sorting and removing duplicates gives each row once, in list order; indexes of rows 4, 1 and
    // 4 encode as [1, 4].
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // With no valid index there is no drag data.
    if (rows.empty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(kImageIndicesMimeType, EncodeImageIndices(rows));
    return data;
}

QPixmap ThumbnailModel::Thumbnail(int row) const {
    if (row < 0 || row >= rowCount()) return QPixmap();
    switch (rows_[static_cast<size_t>(row)].State) {
    case Look::Pending:
        // Unlike data(), a pending row gives a null pixmap, so callers can tell "not made yet"
        // apart from the placeholder.
        return QPixmap();
    case Look::Broken:
        return PlaceholderPixmap();
    case Look::Made:
        return MadePixmap(row);
    }
    return QPixmap();
}

bool ThumbnailModel::HasThumbnail(int row) const {
    return row >= 0 && row < rowCount() && rows_[static_cast<size_t>(row)].State != Look::Pending;
}

void ThumbnailModel::ReplaceThumbnail(int row, const QImage& image) {
    if (row < 0 || row >= rowCount()) return;
    StoreThumbnail(row, image);
}

void ThumbnailModel::OnRowsInserted(quint64 load, int first, const QStringList& names) {
    if (load != currentLoad_ || names.isEmpty()) return;
    // Rows of one load arrive in order; anything else would be a stale batch.
    if (first != rowCount()) return;
    // The inserted range runs from `first` to first + count - 1; first 10 with 3 names inserts
    // rows 10 to 12.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(names.size()) - 1);
    for (const QString& name : names)
        rows_.push_back({name, QByteArray(), Look::Pending});
    endInsertRows();
}

void ThumbnailModel::OnThumbnailReady(quint64 load, int row, const QImage& thumbnail) {
    if (load != currentLoad_ || row < 0 || row >= rowCount()) return;
    StoreThumbnail(row, thumbnail);
}

void ThumbnailModel::OnLoadFinished(quint64 load, bool) {
    // LoadDone is emitted for the current load whether or not it was cancelled.
    if (load == currentLoad_) Q_EMIT LoadDone(load);
}

void ThumbnailModel::StoreThumbnail(int row, const QImage& image) {
    Row& entry = rows_[static_cast<size_t>(row)];
    // The old pixmap is dropped first so a replaced thumbnail never paints from a stale cache
    // entry.
    pixmaps_.remove(row);
    // A null image, or one that neither format could encode, leaves the row Broken and shows the
    // placeholder.
    entry.Bytes = image.isNull() ? QByteArray() : Compressed(image);
    entry.State = entry.Bytes.isEmpty() ? Look::Broken : Look::Made;
    if (entry.State == Look::Made) {
        // A new thumbnail is about to be painted: no need to decode it again.
        const QPixmap pixmap = FromImage(image);
        pixmaps_.insert(row, new QPixmap(pixmap), CostInKilobytes(pixmap));
    }
    // Only the decoration role changes; the name stays as it is.
    Q_EMIT dataChanged(index(row), index(row), {Qt::DecorationRole});
}

QPixmap ThumbnailModel::MadePixmap(int row) const {
    // On a miss the bytes are decoded and cached; a decode failure returns the placeholder without
    // caching anything, so the next paint tries again.
    if (const QPixmap* cached = pixmaps_.object(row)) return *cached;
    QImage image;
    if (!image.loadFromData(rows_[static_cast<size_t>(row)].Bytes)) return PlaceholderPixmap();
    const QPixmap pixmap = FromImage(image);
    pixmaps_.insert(row, new QPixmap(pixmap), CostInKilobytes(pixmap));
    return pixmap;
}

QPixmap ThumbnailModel::FromImage(const QImage& image) const {
    QPixmap pixmap = QPixmap::fromImage(image);
    // Drawn at 120 x 80 list pixels, with all of its device pixels.
    pixmap.setDevicePixelRatio(std::max(1.0, image.width() / double(ThumbnailSize().width())));
    return pixmap;
}

QPixmap ThumbnailModel::PendingPixmap() const {
    // Built once and reused, with the ratio in force at first use; a later SetDevicePixelRatio
    // does not rebuild it.
    if (!pending_.isNull()) return pending_;
    QPixmap pixmap(ThumbnailSize() * ratio_);
    pixmap.setDevicePixelRatio(ratio_);
    pixmap.fill(QColor(240, 240, 240));
    QPainter painter(&pixmap);
    painter.setPen(QColor(210, 210, 210));
    // The half-pixel offset centres the 1-pixel lines on pixels, keeping the frame inside the 120
    // x 80 area.
    painter.drawRect(QRectF(0.5, 0.5, ThumbnailSize().width() - 1, ThumbnailSize().height() - 1));
    pending_ = pixmap;
    return pending_;
}

QPixmap ThumbnailModel::PlaceholderPixmap() const {
    if (!placeholder_.isNull()) return placeholder_;
    const QSize size = ThumbnailSize();
    QPixmap pixmap(size * ratio_);
    pixmap.setDevicePixelRatio(ratio_);
    pixmap.fill(QColor(228, 228, 228));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A small torn picture: a frame with a crack across it.
    QRectF frame(size.width() / 2.0 - 18, size.height() / 2.0 - 13, 36, 26);
    painter.setPen(QPen(QColor(150, 150, 150), 2));
    painter.drawRect(frame);
    painter.drawLine(QPointF(frame.left() + 6, frame.bottom() - 4),
                     QPointF(frame.right() - 6, frame.top() + 4));
    placeholder_ = pixmap;
    return placeholder_;
}

} // namespace kestor
