#pragma once
// The album wizard's second page, shown once the chosen folder has been
// imported. It ends with Next (1: generate the album), Back (2: choose
// another folder) or Cancel (0, also Escape and the close box: keep the
// imported album and stop).

#include <QDialog>

class QPushButton;

namespace kestor {

class CWizardAlbumGenerate : public QDialog {
    Q_OBJECT
public:
    enum Result { Cancel = 0, Next = 1, Back = 2 };

    explicit CWizardAlbumGenerate(QWidget* parent = nullptr);

    QPushButton* BackButton() const { return back_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    QLayout* MakeButtonRow();

    QPushButton* back_;
    QPushButton* next_;
    QPushButton* cancel_;
};

} // namespace kestor
