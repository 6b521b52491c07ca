#pragma once
// The album history as the dialog's list shows it: newest first (row r is
// record count - 1 - r), three columns, alternating row backgrounds.

#include "album/AlbumHistory.h"

#include <QAbstractTableModel>
#include <QDate>

#include <cstdint>

namespace kestor {

// "Generated time": the local date as mm/dd/yyyy, with "  [today]" when it is
// `today`.
QString HistoryDateText(int64_t generatedTime, const QDate& today);

class AlbumHistoryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { kTimeColumn, kPicturesColumn, kTitleColumn, kColumnCount };

    explicit AlbumHistoryModel(AlbumHistory& history, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The record a row shows; null for a row out of range.
    const CAlbumRecord* Record(int row) const;

    // Removes the row's record from the history (which marks it modified).
    bool RemoveRow(int row);

private:
    size_t RecordIndex(int row) const;
    QVariant DisplayText(const CAlbumRecord& record, int column) const;

    AlbumHistory& history_;
};

} // namespace kestor
