#pragma once
// The upper pane: the browsed folder's pictures as 120 x 80 thumbnails with
// their names. The user selects pictures here for the album ("Add", or drag
// them onto the album list), shows one on the Image page by selecting it
// alone, and starts a slide show of the folder.

#include "shell/CommandRules.h"

#include <QListView>

#include <functional>
#include <vector>

class QAction;

namespace kestor {

class ThumbnailModel;

class ThumbnailView : public QListView {
    Q_OBJECT
public:
    explicit ThumbnailView(ThumbnailModel* model, QWidget* parent = nullptr);

    // Selected rows in list order.
    std::vector<size_t> SelectedRows() const;
    int SingleSelectedRow() const; // -1 unless exactly one row is selected

    // Whether there is an album folder to add to (the album list decides).
    void SetCanAdd(std::function<bool()> canAdd) { canAdd_ = std::move(canAdd); }
    ThumbnailState CommandState() const;

    QAction* SlideShowAction() const { return slideShow_; }
    QAction* SelectAllAction() const { return selectAll_; }
    QAction* AddAction() const { return add_; }

    static const char* EmptyText() { return "There is no image to display."; }

public Q_SLOTS:
    void UpdateActions();

Q_SIGNALS:
    void SingleSelected(int row);
    void AddRequested(const std::vector<size_t>& rows);
    void SlideShowRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    void PaintEmptyPlaceholder();

    ThumbnailModel* model_;
    QAction* slideShow_ = nullptr;
    QAction* selectAll_ = nullptr;
    QAction* add_ = nullptr;
    std::function<bool()> canAdd_;
};

} // namespace kestor
