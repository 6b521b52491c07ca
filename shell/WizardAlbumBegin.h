#pragma once
// The album wizard's welcome page. It ends with Accepted ("Next >") or
// Rejected ("Cancel", Escape, the close box). Its check box writes the
// configuration's ShowWizard flag the moment it is clicked, so the choice
// holds however the page is left; the flag reaches the disk with the rest of
// the configuration at exit.

#include <QDialog>

class QCheckBox;
class QPushButton;
struct CKesConfig;

namespace kestor {

class WizardPicture;

class CWizardAlbumBegin : public QDialog {
    Q_OBJECT
public:
    explicit CWizardAlbumBegin(CKesConfig& config, QWidget* parent = nullptr);

    QCheckBox* ShowWizardBox() const { return showWizard_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* CancelButton() const { return cancel_; }
    WizardPicture* Picture() const { return picture_; }

private:
    QLayout* MakeButtonRow();

    CKesConfig& config_;
    WizardPicture* picture_;
    QCheckBox* showWizard_;
    QPushButton* next_;
    QPushButton* cancel_;
};

} // namespace kestor
