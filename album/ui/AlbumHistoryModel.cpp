/*
 * Shows the album history's records as a flat three-column table in reverse order, so row 0 is the
 * last record in the history and the newest album. Every row lookup goes through RecordIndex, and
 * Record bounds-checks the row first. data supplies the text, alternating row backgrounds, black
 * text and a centred picture count. RemoveRow wraps the history removal in the model's remove-rows
 * notifications so attached views drop the row.
 */
#include "album/ui/AlbumHistoryModel.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>

namespace kestor {

namespace {

const QColor kEvenRowColour(244, 245, 254);
const QColor kOddRowColour(255, 255, 255);

} // namespace

// Only the calendar date is compared, so any time on `today` gets the tag.
QString HistoryDateText(int64_t generatedTime, const QDate& today) {
    const QDate date = QDateTime::fromSecsSinceEpoch(generatedTime).date();
    QString text = date.toString("MM/dd/yyyy");
    if (date == today) text += "  [today]";
    return text;
}

AlbumHistoryModel::AlbumHistoryModel(AlbumHistory& history, QObject* parent)
    : QAbstractTableModel(parent), history_(history) {}

int AlbumHistoryModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no child rows in this flat table.
    if (parent.isValid()) return 0;
    return static_cast<int>(history_.Records().size());
}

int AlbumHistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

// Maps a row back to a history index: with 5 records, row 0 is index 4 and row 4 is index 0. The
// row must already be in range, as Record checks.
size_t AlbumHistoryModel::RecordIndex(int row) const {
    return history_.Records().size() - 1 - static_cast<size_t>(row);
}

const CAlbumRecord* AlbumHistoryModel::Record(int row) const {
    if (row < 0 || row >= rowCount()) return nullptr;
    return &history_.Records()[RecordIndex(row)];
}

QVariant AlbumHistoryModel::DisplayText(const CAlbumRecord& record, int column) const {
    switch (column) {
    case kTimeColumn:
        return HistoryDateText(record.GeneratedTime, QDate::currentDate());
    case kPicturesColumn:
        return QString::number(record.PictureCount);
    case kTitleColumn:
        return QString::fromStdString(record.Title);
    default:
        return {};
    }
}

QVariant AlbumHistoryModel::data(const QModelIndex& index, int role) const {
    const CAlbumRecord* record = Record(index.row());
    if (!record) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return DisplayText(*record, index.column());
    if (role == Qt::BackgroundRole)
        return QBrush(index.row() % 2 == 0 ? kEvenRowColour : kOddRowColour);
    // The background is fixed, so the text must not follow a dark theme.
    if (role == Qt::ForegroundRole) return QBrush(Qt::black);
    if (role == Qt::TextAlignmentRole && index.column() == kPicturesColumn)
        return int(Qt::AlignCenter);
    return {};
}

QVariant AlbumHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole && section == kPicturesColumn) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    switch (section) {
    case kTimeColumn:
        return tr("Generated time");
    case kPicturesColumn:
        return tr("pictures");
    case kTitleColumn:
        return tr("Title");
    default:
        return {};
    }
}

bool AlbumHistoryModel::RemoveRow(int row) {
    if (!Record(row)) return false;
    beginRemoveRows(QModelIndex(), row, row);
    // RecordIndex runs before RemoveAt, while the size still includes the record being removed.
    history_.RemoveAt(RecordIndex(row));
    endRemoveRows();
    return true;
}

} // namespace kestor
