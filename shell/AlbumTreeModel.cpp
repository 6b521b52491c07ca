/*
 * Presents the project's node tree as a one-column item model whose indexes carry node pointers as
 * their internal pointers. The model registers as the project's observer for its whole lifetime.
 * It turns the project's clear and add notifications into Qt reset and row-insert brackets, so
 * attached views stay consistent. Because the project is held by reference and unregistered in the
 * destructor, it must outlive the model.
 */
#include "shell/AlbumTreeModel.h"

#include "widgets/AppIcons.h"

namespace kestor {

AlbumTreeModel::AlbumTreeModel(AlbumProject& project, QObject* parent)
    : QAbstractItemModel(parent), project_(project) {
    project_.AddObserver(this);
}

AlbumTreeModel::~AlbumTreeModel() {
    project_.RemoveObserver(this);
}

AlbumProject::Node* AlbumTreeModel::NodeAt(const QModelIndex& index) const {
    if (!index.isValid()) return nullptr;
    // The pointer is usable only while the node lives; a project clear is bracketed by a model
    // reset, so views drop such indexes first.
    return static_cast<AlbumProject::Node*>(index.internalPointer());
}

QModelIndex AlbumTreeModel::IndexOf(const AlbumProject::Node* node) const {
    // A null node maps to the invisible top level, which is where the root folder's insertion is
    // announced.
    if (!node) return QModelIndex();
    return createIndex(static_cast<int>(node->IndexInParent()), 0,
                       const_cast<AlbumProject::Node*>(node));
}

QModelIndex AlbumTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Only column 0 exists; negative rows and other columns give an invalid index.
    if (row < 0 || column != 0) return QModelIndex();
    if (!parent.isValid()) {
        AlbumProject::Node* root = project_.RootNode();
        // The top level holds at most one row, the root node, and none when the project has no
        // root.
        return row == 0 && root ? createIndex(0, 0, root) : QModelIndex();
    }
    AlbumProject::Node* node = NodeAt(parent);
    if (!node || static_cast<size_t>(row) >= node->ChildCount()) return QModelIndex();
    return createIndex(row, 0, node->Child(static_cast<size_t>(row)));
}

QModelIndex AlbumTreeModel::parent(const QModelIndex& child) const {
    AlbumProject::Node* node = NodeAt(child);
    if (!node || !node->Parent()) return QModelIndex();
    return IndexOf(node->Parent());
}

int AlbumTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return project_.RootNode() ? 1 : 0;
    // Only column-0 items report children.
    if (parent.column() != 0) return 0;
    AlbumProject::Node* node = NodeAt(parent);
    return node ? static_cast<int>(node->ChildCount()) : 0;
}

int AlbumTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant AlbumTreeModel::data(const QModelIndex& index, int role) const {
    AlbumProject::Node* node = NodeAt(index);
    if (!node) return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString::fromStdString(node->Text());
    case Qt::ToolTipRole:
        // The %n form lets tr pick the singular or plural text from the folder's image count.
        return tr("%n photo(s)", nullptr, static_cast<int>(node->Folder().Images.size()));
    case Qt::DecorationRole:
        return AppIcon("folder-closed");
    default:
        return QVariant();
    }
}

void AlbumTreeModel::TreeAboutToBeCleared() {
    beginResetModel();
}

void AlbumTreeModel::TreeCleared() {
    endResetModel();
}

void AlbumTreeModel::FolderAboutToBeAdded(const AlbumProject::Node* parent, size_t row) {
    // The range is the single new row; endInsertRows in FolderAdded closes this bracket, and Qt
    // requires the two to pair.
    beginInsertRows(IndexOf(parent), static_cast<int>(row), static_cast<int>(row));
}

void AlbumTreeModel::FolderAdded(const AlbumProject::Node&) {
    endInsertRows();
}

} // namespace kestor
