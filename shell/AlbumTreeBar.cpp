/*
 * Builds the side bar that shows the project's folder tree under a styled caption and turns the
 * tree's current item into a FolderSelected signal carrying that node's folder, or null. The model
 * belongs to this widget and watches the project. Whenever the model resets, the root is expanded
 * and made current on a later event-loop turn. That makes the current-change handler announce the
 * root folder, or SelectRoot announces it directly when it was already current.
 */
#include "shell/AlbumTreeBar.h"

#include "shell/AlbumTreeModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace kestor {

AlbumTreeBar::AlbumTreeBar(AlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project), model_(new AlbumTreeModel(project, this)),
      tree_(new QTreeView(this)) {
    setObjectName("AlbumTreeBar");
    auto* caption = new QLabel(tr("Imported Folder"), this);
    caption->setFixedHeight(24);
    caption->setIndent(6);
    caption->setStyleSheet("QLabel { background: #46566a; color: white; font-weight: bold; }");

    tree_->setModel(model_);
    tree_->header()->hide();
    tree_->setRootIsDecorated(true);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setFrameShape(QFrame::StyledPanel);
    tree_->setAccessibleName(tr("Imported Folder"));
    caption->setBuddy(tree_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(caption);
    layout->addWidget(tree_);

    // Any change of the current item, by mouse, keyboard or setCurrentIndex, reaches this handler;
    // an invalid index gives a null folder.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                AlbumProject::Node* node = model_->NodeAt(current);
                Q_EMIT FolderSelected(node ? &node->Folder() : nullptr);
            });
    // A new tree (import, load, remove all) selects its root once painted.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { SelectRootLater(); });
}

void AlbumTreeBar::SelectRootLater() {
    // The zero-delay timer runs SelectRoot only after the reset has finished and pending events,
    // including the repaint, have been handled.
    QTimer::singleShot(0, this, [this] { SelectRoot(); });
}

void AlbumTreeBar::SelectRoot() {
    const QModelIndex root = model_->RootIndex();
    // An empty project has no root row, so nothing is expanded, selected or announced.
    if (!root.isValid()) return;
    tree_->expandAll();
    if (tree_->currentIndex() == root) {
        // Reselecting the same item announces nothing; show it again anyway.
        AlbumProject::Node* node = model_->NodeAt(root);
        Q_EMIT FolderSelected(node ? &node->Folder() : nullptr);
        return;
    }
    tree_->setCurrentIndex(root);
}

} // namespace kestor
