// The photo preview: its enabling rules, the view's layout as the picture
// turns, Save's question and encoder choice, a save that fails, and the
// commands that reach the information bar and the full-screen window.

#include "viewing/PhotoPreviewFrame.h"
#include "album/KestorDoc.h"
#include "imaging/PictureTransforms.h"
#include "viewing/PhotoPreview.h"
#include "viewing/PreviewCommands.h"
#include "viewing/SlideShowWindow.h"
#include "viewing/TransformWorker.h"
#include "widgets/ImageInfoBar.h"
#include "widgets/ImageInfoPane.h"

#include "ViewingTestSupport.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kestor;

using namespace viewing_test;

// Lets QTest::addColumn and QFETCH carry PreviewCommand values in their QVariant rows;
// enablingRules_data cannot store the enum without it.
Q_DECLARE_METATYPE(PreviewCommand)

namespace {

// Compared word for word with what Save shows, so any change to the question's wording in the
// frame must be copied here.
const QString kQuestion = "The original Image file will be overwrite, do you want to continue ?";

// A browsed folder with one photo selected, and the preview over it.
struct PreviewFixture {
    // The order matters: the photo exists before SetFolder scans the folder, SelectImage(0) picks
    // it as the only file, and the prompt is installed before any Save can ask. Showing the frame
    // gives the view a real size for DisplayRect. PictureChanged gets InfoRead so the info pane
    // fills. The default 640x480 is landscape, so one right turn gives 480x640.
    explicit PreviewFixture(const QString& fileName, QSize size = QSize(640, 480)) {
        path = folder.filePath(fileName);
        WriteJpeg(path, MarkedPicture(size.width(), size.height()));
        doc.SetFolder(folder.path().toStdString());
        // Kept for PictureChanged below and for the info-pane test, which checks that the
        // information was read.
        outcome = doc.SelectImage(0);
        frame = std::make_unique<PhotoPreviewFrame>(doc, worker);
        // Answers Ok whenever Answers is empty, so tests that expect a question fill Answers
        // before calling Save.
        frame->SetMessagePrompt(prompts.Prompt());
        frame->resize(400, 700);
        frame->show();
        frame->PictureChanged(outcome.InfoRead);
    }
    // Stops the worker in the destructor body, before any member is destroyed, so the worker never
    // runs while doc or frame is being torn down.
    ~PreviewFixture() { worker.Stop(); }

    // trigger() only hands the turn to the worker. A Hold made and dropped at once in its own
    // scope waits for the worker. processEvents then lets queued events reach the frame, so
    // PictureSize and DisplayRect see the turn.
    void TurnAndWait(PreviewCommand command) {
        frame->Action(command)->trigger();
        { TransformWorker::Hold waitForTurn(worker); }
        QCoreApplication::processEvents();
    }

    // Reads the document's picture in memory, not the file, so it shows turns that were never
    // saved.
    QSize PictureSize() const {
        const Picture picture = doc.GetPicture();
        return QSize(picture.Width(), picture.Height());
    }

    QTemporaryDir folder;
    QString path;
    CKestorDoc doc;
    TransformWorker worker{doc};
    SelectOutcome outcome;
    PromptLog prompts;
    std::unique_ptr<PhotoPreviewFrame> frame;
};

// Reads the file back from disk. An unreadable file gives an invalid QSize, which never equals an
// expected size, so the comparison fails.
QSize FileSize(const QString& path) {
    Picture picture;
    if (!LoadPicture(path.toStdString(), picture).IsOk()) return QSize();
    return QSize(picture.Width(), picture.Height());
}

// A JPEG file starts with the marker FF D8 followed by another FF.
bool IsJpeg(const QByteArray& bytes) {
    return bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3));
}

} // namespace

class PhotoPreviewFrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Imaging is started once, before any test, because every picture made or loaded below depends
    // on it.
    void initTestCase() { QVERIFY(StartImaging()); }

    // The rows vary both inputs. Add follows only the selection, the picture commands follow only
    // HasPicture, and FullScreen is on either way. For example, "Add with selection" has no
    // picture and is still enabled.
    void enablingRules_data() {
        QTest::addColumn<PreviewCommand>("command");
        QTest::addColumn<bool>("hasPicture");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("enabled");
        using C = PreviewCommand;
        QTest::newRow("Add without selection") << C::Add << true << false << false;
        QTest::newRow("Add with selection") << C::Add << false << true << true;
        QTest::newRow("Save without picture") << C::Save << false << true << false;
        QTest::newRow("Save with picture") << C::Save << true << false << true;
        QTest::newRow("Rotate Left without picture") << C::RotateLeft90 << false << true << false;
        QTest::newRow("Rotate Right with picture") << C::RotateRight90 << true << false << true;
        QTest::newRow("Flip Horizontal without picture")
            << C::FlipHorizontal << false << false << false;
        QTest::newRow("Flip Vertical with picture") << C::FlipVertical << true << false << true;
        QTest::newRow("FullScreen without anything") << C::FullScreen << false << false << true;
    }

    // Checks the rule function by itself, with no widget involved.
    void enablingRules() {
        QFETCH(PreviewCommand, command);
        QFETCH(bool, hasPicture);
        QFETCH(bool, selected);
        QFETCH(bool, enabled);
        PreviewState state;
        state.HasPicture = hasPicture;
        state.ThumbnailSelected = selected;
        QCOMPARE(PreviewCommandEnabled(command, state), enabled);
    }

    // The toolbar follows the rules as the picture and the selection come.
    void toolbarFollowsTheState() {
        // A frame with no picture and no selection query: only FullScreen starts enabled.
        CKestorDoc doc;
        TransformWorker worker(doc);
        PhotoPreviewFrame frame(doc, worker);
        QVERIFY(!frame.Action(PreviewCommand::Add)->isEnabled());
        QVERIFY(!frame.Action(PreviewCommand::Save)->isEnabled());
        QVERIFY(frame.Action(PreviewCommand::FullScreen)->isEnabled());

        bool selected = false;
        // The query is read when the states are updated, not when it is set. Flipping `selected`
        // changes nothing until UpdateCommandStates runs.
        frame.SetSelectionQuery([&selected] { return selected; });
        QVERIFY(!frame.Action(PreviewCommand::Add)->isEnabled());
        selected = true;
        frame.UpdateCommandStates();
        QVERIFY(frame.Action(PreviewCommand::Add)->isEnabled());

        // The document's new picture reaches the toolbar only through PictureChanged. It gets
        // false because no file information was read.
        doc.SetPicture(MarkedPicture(64, 48));
        frame.PictureChanged(false);
        QVERIFY(frame.Action(PreviewCommand::Save)->isEnabled());
        QVERIFY(frame.Action(PreviewCommand::RotateRight90)->isEnabled());

        QSignalSpy added(&frame, &PhotoPreviewFrame::AddRequested);
        frame.Action(PreviewCommand::Add)->trigger();
        QCOMPARE(added.count(), 1);
    }

    // The 640x480 photo first shows landscape. After one right turn the picture is 480x640 and the
    // display must be tall, lie inside the view and keep 3:4 within 2 pixels of rounding (width
    // 300 gives height 400).
    void rotateRightMakesTheDisplayTall() {
        PreviewFixture preview("photo.jpg");
        PhotoPreview* view = preview.frame->View();
        QVERIFY(view->width() > 100 && view->height() > 100);
        QVERIFY(view->DisplayRect().width() >= view->DisplayRect().height());

        preview.TurnAndWait(PreviewCommand::RotateRight90);
        QCOMPARE(preview.PictureSize(), QSize(480, 640));
        const QRect display = view->DisplayRect();
        QVERIFY(display.height() > display.width());
        QVERIFY(view->rect().contains(display));
        QVERIFY(qAbs(display.width() * 4 / 3 - display.height()) <= 2);

        // Right, then left twice, is one left turn from the start, so the size is again 480x640.
        preview.TurnAndWait(PreviewCommand::RotateLeft90);
        preview.TurnAndWait(PreviewCommand::RotateLeft90);
        QCOMPARE(preview.PictureSize(), QSize(480, 640));
    }

    // Turns and flips change only the picture in memory; the file's bytes stay the same until
    // Save.
    void rotatingLeavesTheFileAlone() {
        PreviewFixture preview("photo.jpg");
        const QByteArray before = FileBytes(preview.path);
        preview.TurnAndWait(PreviewCommand::FlipVertical);
        preview.TurnAndWait(PreviewCommand::RotateRight90);
        QCOMPARE(FileBytes(preview.path), before);
    }

    // No is the only answer given. A single request shows that nothing else is asked or written
    // after No, and the default button is No.
    void saveAsksFirst() {
        PreviewFixture preview("photo.jpg");
        preview.prompts.Answers = {QMessageBox::No};
        preview.frame->Save();
        QCOMPARE(preview.prompts.Requests.size(), size_t(1));
        const MessageRequest& question = preview.prompts.Requests[0];
        QCOMPARE(question.Text, kQuestion);
        QCOMPARE(question.Title, QString("Brackenly Web Album"));
        QCOMPARE(question.Icon, QMessageBox::Warning);
        QCOMPARE(question.Buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.DefaultButton, QMessageBox::No);
    }

    // The upper-case .JPG still counts as JPEG. Cancel, as when the question is closed, leaves the
    // file like No does. A .tif is asked about but never written.
    void saveWritesByTheFilesType_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("photo.JPG, Yes: a JPEG over it")
            << "photo.JPG" << int(QMessageBox::Yes) << true;
        QTest::newRow("photo.JPG, No: untouched") << "photo.JPG" << int(QMessageBox::No) << false;
        QTest::newRow("question closed: untouched")
            << "photo.jpg" << int(QMessageBox::Cancel) << false;
        QTest::newRow("scan.tif, Yes: nothing") << "scan.tif" << int(QMessageBox::Yes) << false;
    }

    // Each case turns the picture right first, so a written file must be 480x640. The folder
    // listing must still hold only the photo, so no side file may be left behind.
    void saveWritesByTheFilesType() {
        QFETCH(QString, fileName);
        QFETCH(int, answer);
        QFETCH(bool, written);
        PreviewFixture preview(fileName);
        QVERIFY(preview.doc.HasPicture());
        const QByteArray before = FileBytes(preview.path);
        QSignalSpy saved(preview.frame.get(), &PhotoPreviewFrame::PictureSaved);
        preview.TurnAndWait(PreviewCommand::RotateRight90);

        preview.prompts.Answers = {QMessageBox::StandardButton(answer)};
        preview.frame->Save();

        QCOMPARE(preview.prompts.Requests.size(), size_t(1)); // the question, nothing else
        QCOMPARE(preview.prompts.Requests[0].Text, kQuestion);
        QCOMPARE(preview.PictureSize(), QSize(480, 640)); // the turn stays on show
        const QStringList files = QDir(preview.folder.path()).entryList(QDir::Files);
        QCOMPARE(files, QStringList{fileName}); // nothing written beside it
        if (!written) {
            QCOMPARE(FileBytes(preview.path), before);
            QCOMPARE(saved.count(), 0);
            return;
        }
        QVERIFY(IsJpeg(FileBytes(preview.path)));
        QCOMPARE(FileSize(preview.path), QSize(480, 640));
        QCOMPARE(saved.count(), 1);
        // The first argument matches the index passed to SelectImage. The thumbnail is 120x80 in
        // device-independent pixels, so a device pixel ratio of 2 gives a 240x160 image.
        QCOMPARE(saved[0][0].toInt(), 0);
        const QImage thumbnail = saved[0][1].value<QImage>();
        const qreal ratio = thumbnail.devicePixelRatio();
        QCOMPARE(thumbnail.size(), (QSizeF(120, 80) * ratio).toSize());
    }

    // Save right after a turn, before the worker got to it: the file gets the
    // turn, because Save waits for every turn asked for.
    void saveRightAfterATurnWritesTheTurn() {
        // No wait between the turn and Save: Save itself must wait for the queued turn before it
        // writes.
        PreviewFixture preview("photo.jpg");
        preview.prompts.Answers = {QMessageBox::Yes};
        preview.frame->Action(PreviewCommand::RotateRight90)->trigger();
        preview.frame->Save();
        QCOMPARE(FileSize(preview.path), QSize(480, 640));
    }

    // Saving must not lose the user's turn: the file stays and the user hears
    // why, and the picture on show is still the turned one.
    void failedSaveTellsAndKeepsTheTurn_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("folder removed") << "folder";
        QTest::newRow("file replaced by a folder") << "file";
    }

    // Both cases make the write fail after the turn. The answers give the question, then a warning
    // naming the path. The shown picture stays 480x640 and PictureSaved never fires.
    void failedSaveTellsAndKeepsTheTurn() {
        QFETCH(QString, failure);
        PreviewFixture preview("photo.jpg");
        QSignalSpy saved(preview.frame.get(), &PhotoPreviewFrame::PictureSaved);
        preview.TurnAndWait(PreviewCommand::RotateLeft90);
        if (failure == "folder") {
            // Removing the folder removes the photo with it.
            QVERIFY(QDir(preview.folder.path()).removeRecursively());
        } else {
            QVERIFY(QFile::remove(preview.path));
            QVERIFY(QDir().mkdir(preview.path));
        }

        preview.prompts.Answers = {QMessageBox::Yes};
        preview.frame->Save();

        QCOMPARE(preview.prompts.Requests.size(), size_t(2));
        const MessageRequest& warning = preview.prompts.Requests[1];
        QCOMPARE(warning.Icon, QMessageBox::Warning);
        QCOMPARE(warning.Title, QString("Brackenly Web Album"));
        QVERIFY2(warning.Text.contains(preview.path), qPrintable(warning.Text));
        QCOMPARE(preview.PictureSize(), QSize(480, 640));
        QCOMPARE(saved.count(), 0);
    }

    void withoutPictureSaveAndTurnDoNothing() {
        CKestorDoc doc;
        TransformWorker worker(doc);
        PhotoPreviewFrame frame(doc, worker);
        PromptLog prompts;
        frame.SetMessagePrompt(prompts.Prompt());
        frame.Save();
        frame.Turn(RotateFlipTurn::RotateRight90);
        { TransformWorker::Hold waitForAll(worker); }
        QVERIFY(prompts.Requests.empty());
        QVERIFY(frame.View()->DisplayRect().isEmpty());
    }

    // PictureChanged(true) in the fixture filled the pane from the file: its name and its 640x480
    // size.
    void infoPaneFollowsTheSelection() {
        PreviewFixture preview("photo.jpg");
        QVERIFY(preview.outcome.InfoRead);
        ImageInfoPane* pane = preview.frame->InfoBar()->Pane();
        QCOMPARE(pane->RowValue("File name"), QString("photo.jpg"));
        QCOMPARE(pane->RowValue("Width x Height"), QString("640 x 480 pixels"));

        // A picture change without fresh information leaves the pane as it was.
        preview.doc.SetPicture(MarkedPicture(10, 10));
        preview.frame->PictureChanged(false);
        QCOMPARE(pane->RowValue("Width x Height"), QString("640 x 480 pixels"));
        QCOMPARE(preview.frame->View()->DisplayRect().width(),
                 preview.frame->View()->DisplayRect().height());
    }

    void imageInfoBarToggles() {
        CKestorDoc doc;
        TransformWorker worker(doc);
        PhotoPreviewFrame frame(doc, worker);
        // The frame is shown first so the info bar's visibility reflects a real window when it is
        // toggled.
        frame.show();
        QVERIFY(frame.IsImageInfoBarVisible());
        QCOMPARE(frame.InfoBar()->windowTitle(), QString("Image Info Bar"));
        frame.ToggleImageInfoBar();
        QVERIFY(!frame.IsImageInfoBarVisible());
        frame.ToggleImageInfoBar();
        QVERIFY(frame.IsImageInfoBarVisible());
    }

    void fullScreenOpensTheCurrentPictureOnce() {
        PreviewFixture preview("photo.jpg");
        SlideShowWindow slideShow(preview.doc);
        // A fixed 800x600 screen keeps the picture's rectangle independent of the machine's real
        // screen.
        slideShow.SetScreenGeometry(QRect(0, 0, 800, 600));
        slideShow.SetMessagePrompt(preview.prompts.Prompt());
        preview.frame->SetSlideShow(&slideShow);

        preview.frame->Action(PreviewCommand::FullScreen)->trigger();
        QVERIFY(slideShow.IsOpen());
        QCOMPARE(slideShow.CurrentMode(), SlideShowWindow::Mode::CurrentPicture);
        QCOMPARE(slideShow.PictureName(), QString("photo.jpg"));

        // Pressed again while open: nothing changes, not even the picture.
        preview.TurnAndWait(PreviewCommand::RotateRight90);
        preview.frame->Action(PreviewCommand::FullScreen)->trigger();
        const QRect shown = slideShow.PictureRect();
        QVERIFY(qAbs(shown.width() * 3 / 4 - shown.height()) <= 2);
        QVERIFY(preview.prompts.Requests.empty());
        slideShow.close();
    }

    // No slide-show window was set, so FullScreen reports its failure through the prompt.
    void fullScreenWithoutWindowSaysSo() {
        PreviewFixture preview("photo.jpg");
        preview.frame->FullScreen();
        QCOMPARE(preview.prompts.Requests.size(), size_t(1));
        QCOMPARE(preview.prompts.Requests[0].Text, QString("Failed to Create Vizevor Window)"));
    }
};

// QTEST_MAIN creates the application object the widgets need. The .moc include is required because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(PhotoPreviewFrameTest)
#include "PhotoPreviewFrameTest.moc"
