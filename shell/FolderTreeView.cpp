/*
 * Builds a lazy folder tree on a QStandardItemModel. Each item stores its path and a populated
 * flag in custom roles, and a folder with subfolders gets one placeholder child so it shows an
 * expand arrow. Expanding an item replaces the placeholder with its real, sorted subfolders, once.
 * SelectPath walks down from the root entry that best matches a path, listing folders as it goes.
 * Current-item changes record the path and emit FolderSelected; F5 rebuilds and reselects the
 * root, and the context menu offers import or opening the folder.
 */
#include "shell/FolderTreeView.h"

#include "widgets/AppIcons.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace kestor {

namespace {

// Stands in for the children of a folder not listed yet, so it shows an
// expand button.
const char kPlaceholderText[] = "...";

bool HasSubfolder(const QString& path) {
    // Needs only the first subfolder, not a full listing; hidden folders are skipped because
    // QDir::Hidden is not in the filter.
    QDirIterator it(path, QDir::Dirs | QDir::NoDotAndDotDot);
    return it.hasNext();
}

// Names sorted case-insensitively, ties case-sensitively.
void SortNames(QStringList& names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        int order = QString::compare(a, b, Qt::CaseInsensitive);
        // For example, "apple" sorts before "Banana", and "Photo" before "photo" because uppercase
        // letters come first in the case-sensitive tie-break.
        return order != 0 ? order < 0 : a < b;
    });
}

bool IsRemovableOrNetwork(const QStorageInfo& volume) {
    const QByteArray type = volume.fileSystemType();
    // Network volumes are recognised by file-system type, removable ones by a mount point under
    // /media or /run/media.
    static const QList<QByteArray> network{"nfs", "nfs4", "cifs", "smb3", "sshfs", "fuse.sshfs"};
    return network.contains(type) || volume.rootPath().startsWith("/media/") ||
           volume.rootPath().startsWith("/run/media/");
}

QIcon FolderIcon() {
    return AppIcon("folder-closed");
}

QIcon ProviderIcon(QFileIconProvider::IconType type) {
    // One provider, built on first use, serves every call.
    static QFileIconProvider provider;
    return provider.icon(type);
}

} // namespace

FolderTreeView::FolderTreeView(QWidget* parent)
    : QTreeView(parent), model_(new QStandardItemModel(this)) {
    setObjectName("FolderTreeView");
    setAccessibleName(tr("Folders"));
    setModel(model_);
    header()->hide();
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setRootIsDecorated(true);
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { Populate(model_->itemFromIndex(index)); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
    Rebuild();
}

QString FolderTreeView::DesktopFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Falls back to home when the desktop location is empty, missing or the home folder itself, so
    // Rebuild does not list home's folders twice.
    if (!desktop.isEmpty() && QDir(desktop).exists() && desktop != QDir::homePath()) return desktop;
    return QDir::homePath();
}

QStandardItem* FolderTreeView::MakeItem(const QString& text, const QString& path,
                                        const QIcon& icon) {
    auto* item = new QStandardItem(icon, text);
    item->setData(path, PathRole);
    // Every item made here starts unpopulated; only the root is created already populated.
    item->setData(false, PopulatedRole);
    item->setToolTip(path);
    // The placeholder only gives the expand arrow, and Populate removes it before listing; an item
    // with an empty path gets none.
    if (!path.isEmpty() && HasSubfolder(path)) item->appendRow(new QStandardItem(kPlaceholderText));
    return item;
}

void FolderTreeView::Rebuild() {
    // Clearing the model deletes every item, so the remembered path is cleared as well until an
    // item becomes current again.
    model_->clear();
    selectedPath_.clear();
    const QString desktop = DesktopFolder();
    auto* root = new QStandardItem(ProviderIcon(QFileIconProvider::Desktop), tr("Desktop"));
    root->setData(desktop, PathRole);
    // The root's children are filled in here, so the flag keeps an expansion from replacing them.
    root->setData(true, PopulatedRole);
    root->setToolTip(desktop);
    model_->appendRow(root);

    root->appendRow(MakeItem(tr("Home"), QDir::homePath(), FolderIcon()));
    root->appendRow(MakeItem(tr("File System"), "/", ProviderIcon(QFileIconProvider::Computer)));
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && IsRemovableOrNetwork(volume))
            root->appendRow(MakeItem(volume.displayName(), volume.rootPath(),
                                     ProviderIcon(QFileIconProvider::Drive)));
    // When the desktop is the home folder, its folders are already reachable under Home and are
    // not repeated.
    if (desktop != QDir::homePath()) {
        QStringList names = QDir(desktop).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        SortNames(names);
        for (const QString& name : names)
            root->appendRow(MakeItem(name, QDir(desktop).filePath(name), FolderIcon()));
    }
    // Expanding the root fires the expanded signal, but Populate returns at once because the root
    // is marked populated.
    expand(root->index());
}

void FolderTreeView::Populate(QStandardItem* item) {
    if (!item || item->data(PopulatedRole).toBool()) return;
    // Marked before listing, so a later expansion of the same item returns at once.
    item->setData(true, PopulatedRole);
    // Removes the placeholder row before the real children are added.
    item->removeRows(0, item->rowCount());
    const QString path = item->data(PathRole).toString();
    QStringList names = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    SortNames(names);
    QList<QStandardItem*> children;
    children.reserve(names.size());
    for (const QString& name : names)
        children.append(MakeItem(name, QDir(path).filePath(name), FolderIcon()));
    for (QStandardItem* child : children)
        item->appendRow(child);
}

void FolderTreeView::SelectRoot() {
    const QModelIndex root = model_->index(0, 0);
    if (!root.isValid()) return;
    setCurrentIndex(root);
}

bool FolderTreeView::SelectPath(const QString& wanted) {
    // Normalises the wanted path; for example, "/home/u/./Pics/" becomes "/home/u/Pics".
    const QString target = QDir::cleanPath(QDir(wanted).absolutePath());
    QStandardItem* root = model_->item(0);
    if (!root) return false;
    // The deepest of the root's folders that holds the target.
    QStandardItem* best = nullptr;
    for (int i = 0; i < root->rowCount(); ++i) {
        QStandardItem* child = root->child(i);
        const QString path = child->data(PathRole).toString();
        if (path.isEmpty()) continue;
        // The trailing slash keeps "/home/u" from matching "/home/user"; "/" already ends in one.
        const QString prefix = path.endsWith('/') ? path : path + '/';
        if ((target == path || target.startsWith(prefix)) &&
            (!best || path.size() > best->data(PathRole).toString().size()))
            best = child;
    }
    if (!best) return false;
    QStandardItem* item = best;
    // Walks down one path component per step, listing each folder before searching its children by
    // their display text.
    while (item->data(PathRole).toString() != target) {
        Populate(item);
        expand(item->index());
        const QString base = item->data(PathRole).toString();
        // Skips the base and its separator: base "/home/u" and target "/home/u/Pics/2020" give
        // rest "Pics/2020" and next "Pics"; with base "/" only its length is skipped.
        const QString rest = target.mid(base.endsWith('/') ? base.size() : base.size() + 1);
        const QString next = rest.section('/', 0, 0);
        QStandardItem* found = nullptr;
        for (int i = 0; i < item->rowCount() && !found; ++i)
            if (item->child(i)->text() == next) found = item->child(i);
        // Fails when a component is not listed, for example a hidden folder, leaving the levels
        // walked so far expanded.
        if (!found) return false;
        item = found;
    }
    setCurrentIndex(item->index());
    scrollTo(item->index());
    return true;
}

// selectedPath_ follows the current item, and the signal fires on every change of it, including to
// the root.
void FolderTreeView::OnCurrentChanged(const QModelIndex& current) {
    QStandardItem* item = model_->itemFromIndex(current);
    if (!item) return;
    selectedPath_ = item->data(PathRole).toString();
    Q_EMIT FolderSelected(selectedPath_);
}

void FolderTreeView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        Rebuild();
        // The root is made current on the next event-loop turn after the rebuild, and that
        // selection lists its pictures.
        QTimer::singleShot(0, this, [this] { SelectRoot(); });
        return;
    }
    QTreeView::keyPressEvent(event);
}

void FolderTreeView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    QStandardItem* item = model_->itemFromIndex(index);
    // A right-click on empty space, or on an item without a path, shows no menu.
    if (!item) return;
    const QString path = item->data(PathRole).toString();
    if (path.isEmpty()) return;
    QMenu menu(this);
    QAction* import = menu.addAction(tr("Import Image"));
    QAction* explore = menu.addAction(tr("Explore"));
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == import) Q_EMIT ImportRequested(path);
    // Explore passes the folder as a local-file URL to QDesktopServices, which opens it with the
    // desktop's handler for folders.
    if (chosen == explore) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace kestor
