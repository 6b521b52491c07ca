#pragma once
// "Album history": the albums generated so far, newest first, with a toolbar
// to open one in the browser, mail it, open its folder, upload it, or remove
// it from the list. It works on the application's live history; removals
// take effect at once and there is no cancel. Files on disk are never touched.

#include "album/AlbumHistory.h"
#include "publish/ui/AlbumActions.h"

#include <QDialog>

#include <string>
#include <vector>

class QAction;
class QToolBar;
class QTreeView;

namespace kestor {

class AlbumHistoryModel;
class MailAlbumJob;

class AlbumHistoryDialog : public QDialog {
    Q_OBJECT

public:
    // `mailSubject` is the album title of the current settings: the subject
    // of every mail sent from here, whichever album it carries.
    AlbumHistoryDialog(AlbumHistory& history, std::string mailSubject, AlbumActions actions,
                       QWidget* parent = nullptr);

    // The toolbar's commands, on the selected row(s).
    void ViewAlbum();
    void EmailAlbum();
    void ExploreFolder();
    void UploadAlbum();
    void DeleteAlbums();

    // Rows shown top to bottom; row 0 is the newest album.
    QTreeView* List() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QToolBar* MakeToolBar();
    QAction* AddCommand(QToolBar* bar, const QString& icon, const QString& text,
                        const QKeySequence& key, void (AlbumHistoryDialog::*command)());
    void MakeList();
    void FitColumns();
    std::vector<int> SelectedRows() const;
    void TellSelectFirst();
    // The first selected row's record, or null after telling the user to pick one.
    const CAlbumRecord* SelectedRecord(int* row = nullptr);
    QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons);

    std::string mailSubject_;
    AlbumActions actions_;
    AlbumHistoryModel* model_ = nullptr;
    QTreeView* list_ = nullptr;
    MailAlbumJob* mail_ = nullptr;
    QAction* emailAction_ = nullptr;
    bool sized_ = false;
};

} // namespace kestor
