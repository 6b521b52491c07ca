#pragma once
// The full-screen slide show (CSlideShowWnd): a frameless window over the whole
// screen showing one picture at a time, fitted to the screen on white, with
// "press 'ESC' to exit" in its corner. It shows the preview's picture, or in
// turn every two seconds the pictures of the browsed folder or of a list of
// paths (the album folder's photos). Esc or Enter closes it.
//
// The main window owns one for the whole run; the openers (preview, thumbnail
// view, album list) open it, and do nothing while it is open.

#include "widgets/MessagePrompt.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

namespace kestor {

class CKestorDoc;

class SlideShowWindow : public QWidget {
    Q_OBJECT
public:
    enum class Mode {
        CurrentPicture = 0, // a copy of the document's picture, no timer
        Folder = 1,         // the document's FileNames in its CurrentFolder
        Album = 2,          // full paths given by the opener
    };
    static constexpr int kAdvanceIntervalMs = 2000;

    explicit SlideShowWindow(CKestorDoc& doc, QWidget* parent = nullptr);

    // The openers: each shows the window on the first picture and returns
    // true, or does nothing and returns false while the window is open.
    bool OpenCurrentPicture();
    bool OpenFolder();
    bool OpenPaths(std::vector<std::string> paths);
    bool IsOpen() const { return isVisible(); }

    // Test seams: the advance period, how the end message reaches the user,
    // and the screen (an empty rectangle means the real screen, full screen).
    void SetAdvanceInterval(int milliseconds) { timer_.setInterval(milliseconds); }
    void SetMessagePrompt(MessagePrompt prompt) { prompt_ = std::move(prompt); }
    void SetScreenGeometry(const QRect& geometry) { screenOverride_ = geometry; }

    Mode CurrentMode() const { return mode_; }
    bool HasPicture() const { return !source_.isNull(); }
    // File name (modes 0 and 1) or full path (mode 2) of the picture on show.
    QString PictureName() const { return pictureName_; }
    // Where the picture is drawn; empty without one.
    QRect PictureRect() const { return pictureRect_; }
    // The position of the next entry to load; 0 again once the list has been
    // run through.
    int NextIndex() const { return nextIndex_; }
    bool IsAdvancing() const { return timer_.isActive(); }

public Q_SLOTS:
    // The timer's tick: the next picture; at the end of the list the timer
    // stops and "End of slide show" is shown, the last picture staying.
    void Advance();

Q_SIGNALS:
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool Open(Mode mode);
    void LoadNextPicture();
    void LoadCurrentPicture();
    void LoadNextEntry();
    int EntryCount() const;
    std::string EntryPath(int index) const;
    QString EntryName(int index) const;
    void ShowPicture(const QImage& image, const QSize& pictureSize, const QString& name);
    void FreePicture();
    void Relayout();
    void PaintExitHint(QPainter& painter);

    CKestorDoc& doc_;
    Mode mode_ = Mode::CurrentPicture;
    std::vector<std::string> paths_;
    int nextIndex_ = 0;
    QTimer timer_;
    MessagePrompt prompt_;
    QRect screenOverride_;
    QSize screenSize_;   // the screen the window covers
    QSize screenPixels_; // the same in device pixels
    QSize pictureSize_;
    QImage source_;
    QImage scaled_;
    QRect pictureRect_;
    QString pictureName_;
};

} // namespace kestor
