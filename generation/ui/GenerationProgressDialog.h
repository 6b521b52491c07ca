#pragma once
// The modal "Generating..." dialog: polls the progress record of a running
// generation and offers Cancel.
//
// The dialog stays open until the generation thread has ended, also after
// Cancel: the thread finishes the photos in flight and the page being written
// before it returns, and while it works the album and the settings must not
// change under it. So Cancel (and Escape, and closing the window) only asks
// the run to stop; the dialog then shows that it is stopping and closes once
// `generationEnded` says the thread has returned.
//
// It ends Accepted when the run finished (progress state 1), Rejected
// otherwise (cancelled or failed).

#include "engine/GenerationProgress.h"

#include <QDialog>
#include <QString>
#include <QTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kestor {

class GenerationProgressDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kPollInterval = 500; // milliseconds

    GenerationProgressDialog(GenerationProgress& progress, const QString& outputFolder,
                             std::function<bool()> generationEnded, QWidget* parent = nullptr);

    // How often the progress record is read; kPollInterval unless changed
    // before the dialog is shown.
    void SetPollInterval(int milliseconds);

    // Cancel has been asked for and the thread has not ended yet.
    bool IsStopping() const { return stopping_; }

    // Cancel, Escape and the window's close button: asks the run to stop.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* MakeBanner();
    void Poll();
    void ShowTotals();
    void ShowCurrentFile();
    void ShowStopping();
    void Close();

    GenerationProgress& progress_;
    std::function<bool()> generationEnded_;
    QTimer timer_;
    bool stopping_ = false;
    QLabel* counts_ = nullptr;
    QLabel* folder_ = nullptr;
    QLabel* file_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace kestor
