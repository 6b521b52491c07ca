/*
 * Implements QAbstractItemModel over an AlbumProject's node tree and observes the project
 * privately, so the four notification hooks are reachable only through the observer interface.
 */
#pragma once
// The album project's folders as an item model: one item per album folder,
// mirroring every change the project announces.

#include "album/AlbumProject.h"

#include <QAbstractItemModel>

namespace kestor {

// Private inheritance keeps the observer hooks out of the public interface while the project can
// still reach them through its observer pointer.
class AlbumTreeModel : public QAbstractItemModel, private AlbumProjectObserver {
    Q_OBJECT
public:
    explicit AlbumTreeModel(AlbumProject& project, QObject* parent = nullptr);
    ~AlbumTreeModel() override;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    AlbumProject::Node* NodeAt(const QModelIndex& index) const;
    QModelIndex IndexOf(const AlbumProject::Node* node) const;
    // The root is row 0 of the invisible top level; the index is invalid when the project has no
    // root node.
    QModelIndex RootIndex() const { return index(0, 0); }

private:
    // Each AboutTo hook opens a Qt change bracket that its partner hook closes.
    void TreeAboutToBeCleared() override;
    void TreeCleared() override;
    void FolderAboutToBeAdded(const AlbumProject::Node* parent, size_t row) override;
    void FolderAdded(const AlbumProject::Node& node) override;

    AlbumProject& project_;
};

} // namespace kestor
