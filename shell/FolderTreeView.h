#pragma once
// The folder tree of the Folder page: one root, "Desktop", with the home
// folder, the file system "/", mounted removable volumes and the desktop's own
// folders below it. Folders are listed lazily, once each, when first expanded;
// selecting one lists its pictures in the thumbnail view.

#include <QTreeView>

class QStandardItem;
class QStandardItemModel;

namespace kestor {

class FolderTreeView : public QTreeView {
    Q_OBJECT
public:
    enum Role { PathRole = Qt::UserRole + 1, PopulatedRole };

    explicit FolderTreeView(QWidget* parent = nullptr);

    // Deletes every item and builds the tree again from the root.
    void Rebuild();
    // Selects the root item (which lists its pictures).
    void SelectRoot();
    // Selects the item of `path`, expanding the tree down to it when the path
    // lies below one of the root's folders. False when it could not be found.
    bool SelectPath(const QString& path);

    QString SelectedPath() const { return selectedPath_; }
    QStandardItemModel* Model() const { return model_; }

    // The desktop folder that is the root ($XDG desktop, else home).
    static QString DesktopFolder();

Q_SIGNALS:
    void FolderSelected(const QString& path);
    void ImportRequested(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QStandardItem* MakeItem(const QString& text, const QString& path, const QIcon& icon);
    void Populate(QStandardItem* item);
    void OnCurrentChanged(const QModelIndex& current);

    QStandardItemModel* model_;
    QString selectedPath_;
};

} // namespace kestor
