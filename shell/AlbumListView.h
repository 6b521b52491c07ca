#pragma once
// The album list: the photos of the album folder on show, one row each, where
// the user orders, deletes, labels and comments them. Thumbnails dragged from
// the browser are dropped here.

#include "shell/CommandRules.h"

#include <QTableView>

#include <vector>

namespace kestor {

class AlbumListModel;

class AlbumListView : public QTableView {
    Q_OBJECT
public:
    explicit AlbumListView(AlbumListModel* model, QWidget* parent = nullptr);

    AlbumListModel* Model() const { return model_; }
    std::vector<size_t> SelectedRows() const;
    int FirstSelectedRow() const; // -1 when none

    // Sets the widths of the columns from the client width of the moment.
    void LayoutColumns();

Q_SIGNALS:
    void ImagesDropped(const std::vector<size_t>& browserRows);
    void DeletePressed();
    void DescribeRequested();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool AcceptDrag(QDropEvent* event);

    AlbumListModel* model_;
};

} // namespace kestor
