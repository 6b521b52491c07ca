/*
 * Shows the ThumbnailModel as a wrapping icon grid with static items, extended selection and
 * drag-only moves, and offers Slide Show, Select All and Add in a context menu. Whether each
 * action is enabled comes from ThumbnailCommandEnabled, applied to a ThumbnailState built from the
 * row count, the selection count and the canAdd_ callback. That state is refreshed on model reset,
 * row insertion, selection change and before the menu opens. An empty model paints a centred
 * placeholder text instead of the list.
 */
#include "shell/ThumbnailView.h"

#include "shell/ThumbnailModel.h"
#include "widgets/AppIcons.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace kestor {

ThumbnailView::ThumbnailView(ThumbnailModel* model, QWidget* parent)
    : QListView(parent), model_(model) {
    setObjectName("ThumbnailView");
    setAccessibleName(tr("Pictures of the folder"));
    setModel(model);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    // Batched layout places items 200 at a time, so a folder of thousands of rows appears
    // gradually instead of blocking the view.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setIconSize(ThumbnailModel::ThumbnailSize());
    // Each cell is 120 + 16 = 136 wide and 80 plus one text line plus 14 high; with a 16-pixel
    // line it is 136 x 110.
    setGridSize(QSize(ThumbnailModel::ThumbnailSize().width() + 16,
                      ThumbnailModel::ThumbnailSize().height() + fontMetrics().height() + 14));
    setTextElideMode(Qt::ElideMiddle);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setSpacing(0);

    slideShow_ = new QAction(AppIcon("slideshow"), tr("Slide Show"), this);
    slideShow_->setStatusTip(tr("Slide Show the Photoes in this folder"));
    selectAll_ = new QAction(AppIcon("selectall"), tr("Select All"), this);
    selectAll_->setStatusTip(tr("Select all the photoes"));
    selectAll_->setShortcut(QKeySequence::SelectAll);
    // Ctrl+A works only while the view has focus, and adding the action to the view lets the
    // shortcut fire without the menu open.
    selectAll_->setShortcutContext(Qt::WidgetShortcut);
    add_ = new QAction(AppIcon("add"), tr("Add"), this);
    add_->setStatusTip(tr("Add selected photoes to album project"));
    addAction(selectAll_);

    connect(slideShow_, &QAction::triggered, this, &ThumbnailView::SlideShowRequested);
    connect(selectAll_, &QAction::triggered, this, &QListView::selectAll);
    connect(add_, &QAction::triggered, this, [this] {
        // Add is emitted only when a selection exists.
        std::vector<size_t> rows = SelectedRows();
        if (!rows.empty()) Q_EMIT AddRequested(rows);
    });
    connect(model, &QAbstractItemModel::modelReset, this, &ThumbnailView::UpdateActions);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ThumbnailView::UpdateActions);
    // Sets the actions' state for the empty model before any signal arrives.
    UpdateActions();
}

std::vector<size_t> ThumbnailView::SelectedRows() const {
    std::vector<size_t> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(static_cast<size_t>(index.row()));
    // Selected indexes come in selection order; sorting hands callers ascending rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ThumbnailView::SingleSelectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // Gives -1 when nothing or more than one item is selected.
    return selected.size() == 1 ? selected.front().row() : -1;
}

ThumbnailState ThumbnailView::CommandState() const {
    ThumbnailState state;
    state.RowCount = static_cast<size_t>(model_->rowCount());
    state.SelectedCount = static_cast<size_t>(selectionModel()->selectedIndexes().size());
    // Without a callback, the view reports no current folder.
    state.HasCurrentFolder = canAdd_ ? canAdd_() : false;
    return state;
}

void ThumbnailView::UpdateActions() {
    if (!add_) return; // still being built
    const ThumbnailState state = CommandState();
    slideShow_->setEnabled(ThumbnailCommandEnabled(ThumbnailCommand::SlideShow, state));
    selectAll_->setEnabled(ThumbnailCommandEnabled(ThumbnailCommand::SelectAll, state));
    add_->setEnabled(ThumbnailCommandEnabled(ThumbnailCommand::Add, state));
}

void ThumbnailView::selectionChanged(const QItemSelection& selected,
                                     const QItemSelection& deselected) {
    // SingleSelected fires only when something was newly selected; dropping from two items to one
    // leaves `selected` empty and emits nothing.
    QListView::selectionChanged(selected, deselected);
    UpdateActions();
    const int row = SingleSelectedRow();
    if (row >= 0 && !selected.isEmpty()) Q_EMIT SingleSelected(row);
}

void ThumbnailView::contextMenuEvent(QContextMenuEvent* event) {
    // No menu is shown without a selection.
    if (SelectedRows().empty()) return;
    // Refreshed here because the canAdd_ callback's answer may have changed since the last update.
    UpdateActions();
    QMenu menu(this);
    menu.addAction(slideShow_);
    menu.addAction(selectAll_);
    menu.addAction(add_);
    menu.exec(event->globalPos());
}

void ThumbnailView::startDrag(Qt::DropActions) {
    const std::vector<size_t> rows = SelectedRows();
    if (rows.empty()) return;
    // The drag data covers the whole selection, encoded by the model as sorted row indices.
    QMimeData* dragData = model_->mimeData(selectionModel()->selectedIndexes());
    if (!dragData) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData);
    // The thumbnail of the first selected picture, held 8 pixels in.
    QPixmap image = model_->Thumbnail(static_cast<int>(rows.front()));
    if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(QPoint(8, 8));
    }
    // The drag offers copy and move, with copy as the default, whatever actions were passed in.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void ThumbnailView::paintEvent(QPaintEvent* event) {
    // Only an empty model skips the normal list painting.
    if (model_->rowCount() > 0) {
        QListView::paintEvent(event);
        return;
    }
    PaintEmptyPlaceholder();
}

void ThumbnailView::PaintEmptyPlaceholder() {
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    const QColor box(217, 237, 255);
    // A very low pane shows the text alone.
    if (area.height() > 40) {
        // A 200 x 40 box centred in the viewport sits behind the text.
        QRect boxRect(0, 0, 200, 40);
        boxRect.moveCenter(area.center());
        painter.fillRect(boxRect, box);
    }
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, tr(EmptyText()));
}

} // namespace kestor
