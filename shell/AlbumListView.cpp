/*
 * Table view of the album list, with row-wise extended selection, no in-place editing and fixed
 * 84-pixel rows for 120 by 80 thumbnails. It accepts drops only when they carry encoded image
 * indices, and passes the decoded indices on as ImagesDropped. Delete, Enter and double clicks are
 * turned into signals, and the frame decides what they do.
 */
#include "shell/AlbumListView.h"

#include "shell/AlbumListModel.h"
#include "shell/ImageDragData.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>

namespace kestor {

AlbumListView::AlbumListView(AlbumListModel* model, QWidget* parent)
    : QTableView(parent), model_(model) {
    setObjectName("AlbumListView");
    setAccessibleName(tr("Photos of the album folder"));
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(true);
    setWordWrap(false);
    setIconSize(QSize(120, 80));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(84);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    LayoutColumns();
}

void AlbumListView::LayoutColumns() {
    // The first three columns take 484 pixels. The file name column gets the viewport width beyond
    // 492, so 800 gives 308, or 100 when the viewport is 492 or narrower.
    setColumnWidth(AlbumListModel::ImageColumn, 124);
    setColumnWidth(AlbumListModel::LabelColumn, 120);
    setColumnWidth(AlbumListModel::CommentColumn, 240);
    const int client = viewport()->width();
    setColumnWidth(AlbumListModel::FileNameColumn, client > 492 ? client - 492 : 100);
}

std::vector<size_t> AlbumListView::SelectedRows() const {
    std::vector<size_t> rows;
    if (!selectionModel()) return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(static_cast<size_t>(index.row()));
    // Sorting makes front() the topmost row, which FirstSelectedRow and the frame's Delete rely
    // on.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int AlbumListView::FirstSelectedRow() const {
    std::vector<size_t> rows = SelectedRows();
    return rows.empty() ? -1 : static_cast<int>(rows.front());
}

bool AlbumListView::AcceptDrag(QDropEvent* event) {
    // Ignoring other formats makes the view refuse those drags both on enter and while moving.
    if (!event->mimeData()->hasFormat(kImageIndicesMimeType)) {
        event->ignore();
        return false;
    }
    // Copy while Ctrl is held, move otherwise; either way the pictures are added.
    const bool copy = event->modifiers().testFlag(Qt::ControlModifier);
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    // When the source does not offer the chosen action, copy is used instead.
    if (!(event->possibleActions() & event->dropAction())) event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void AlbumListView::dragEnterEvent(QDragEnterEvent* event) {
    AcceptDrag(event);
}

void AlbumListView::dragMoveEvent(QDragMoveEvent* event) {
    AcceptDrag(event);
}

void AlbumListView::dropEvent(QDropEvent* event) {
    if (!AcceptDrag(event)) return;
    auto indices = DecodeImageIndices(event->mimeData()->data(kImageIndicesMimeType));
    // A payload that fails to decode, or lists no pictures, is dropped without a signal.
    if (!indices || indices->empty()) return;
    Q_EMIT ImagesDropped(*indices);
}

void AlbumListView::keyPressEvent(QKeyEvent* event) {
    // Only unmodified Delete and Enter are taken. Every other key, including modified ones, keeps
    // the table's normal handling.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        Q_EMIT DeletePressed();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        Q_EMIT DescribeRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

void AlbumListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handling runs first, then the request goes out, even for a double click on an empty
    // area.
    QTableView::mouseDoubleClickEvent(event);
    Q_EMIT DescribeRequested();
}

} // namespace kestor
