#pragma once
// "View Album": shown once a generation has finished. Offers to open the album
// in the browser, open its folder, mail it and upload it; stays open after each
// of these so the user can do several in turn, and ends only with "Exit" (or
// Escape, or the window's close button). However it ends, the album is then
// recorded in the history, as the newest entry.

#include "album/AlbumHistory.h"
#include "publish/ui/AlbumActions.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QPushButton;

namespace kestor {

class MailAlbumJob;

// The album just generated, as the settings and the album project gave it.
struct GeneratedAlbumInfo {
    std::string OutputFolder; // ends with "/"
    std::string Title;
    int32_t PictureCount = 0;
};

class ViewAlbumDialog : public QDialog {
    Q_OBJECT

public:
    ViewAlbumDialog(GeneratedAlbumInfo album, AlbumHistory& history, AlbumActions actions,
                    QWidget* parent = nullptr);
    // Records the album if the dialog never ended (it was never shown).
    ~ViewAlbumDialog() override;

    void done(int result) override;

    // The buttons' actions; each leaves the dialog open.
    void ViewAlbum();
    void ExploreFolder();
    void EmailToFriends();
    void UploadToWeb();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* MakeBanner();
    QWidget* MakeFolderBox();
    QWidget* MakeButtons();
    QPushButton* AddButton(QWidget* row, const QString& text);
    void RecordInHistory();

    GeneratedAlbumInfo album_;
    AlbumHistory& history_;
    AlbumActions actions_;
    MailAlbumJob* mail_ = nullptr;
    QPushButton* viewButton_ = nullptr;
    QPushButton* mailButton_ = nullptr;
    bool beeped_ = false;
    bool recorded_ = false;
};

} // namespace kestor
