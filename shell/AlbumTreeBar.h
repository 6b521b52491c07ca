#pragma once
// The album's folders under the caption "Imported Folder": selecting one shows
// its photos in the album list.

#include <QWidget>

class QTreeView;
struct AlbumFolder;

namespace kestor {

class AlbumProject;
class AlbumTreeModel;

class AlbumTreeBar : public QWidget {
    Q_OBJECT
public:
    AlbumTreeBar(AlbumProject& project, QWidget* parent = nullptr);

    AlbumTreeModel* Model() const { return model_; }
    QTreeView* Tree() const { return tree_; }

    // Expands the root and selects it on the next turn of the event loop,
    // once the tree has repainted (which shows it).
    void SelectRootLater();
    void SelectRoot();

Q_SIGNALS:
    void FolderSelected(AlbumFolder* folder);

private:
    AlbumProject& project_;
    AlbumTreeModel* model_;
    QTreeView* tree_;
};

} // namespace kestor
