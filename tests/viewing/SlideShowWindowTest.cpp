// The slide show: the order of the pictures, the timer and the end message
// (the tick is driven by hand, and once by a short real timer), broken
// pictures passed over, the keys that close it, and the fit on the screen.

#include "viewing/SlideShowWindow.h"
#include "album/KestorDoc.h"

#include "ViewingTestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kestor;

using namespace viewing_test;

// Lets Qt::Key be a column of the data-driven keys test; QFETCH needs the type registered this
// way.
Q_DECLARE_METATYPE(Qt::Key)

namespace {

// Bytes that no decoder reads as a picture; files written with them are the pictures that fail to
// load.
const QByteArray kBroken = "not a picture at all";

// A browsed folder of pictures named as given; "broken" ones hold no picture.
struct ShowFixture {
    // Writes each named file into the temporary folder in the given order, broken ones with
    // kBroken and the rest as 64 x 48 red JPEGs, and keeps their full paths in the same order for
    // the path-list tests.
    explicit ShowFixture(const QStringList& names, const QStringList& broken = {}) {
        for (const QString& name : names) {
            const QString path = folder.filePath(name);
            if (broken.contains(name))
                WriteBytes(path, kBroken);
            else
                WriteJpeg(path, SolidPicture(64, 48, QColor(200, 30, 30)));
            paths.push_back(path.toStdString());
        }
        // The document is pointed at the folder only after every file exists, so the window sees
        // the whole set when it opens.
        doc.SetFolder(folder.path().toStdString());
        show = std::make_unique<SlideShowWindow>(doc);
        // A fixed 640 x 480 screen keeps the fitted rectangles independent of the machine's real
        // display.
        show->SetScreenGeometry(QRect(0, 0, 640, 480));
        // Message boxes go to the log instead of appearing, so the tests can read them without a
        // modal dialog blocking.
        show->SetMessagePrompt(prompts.Prompt());
    }

    // False when nothing was logged or when the latest request has another text; earlier requests
    // are not looked at.
    bool EndMessageShown() const {
        return !prompts.Requests.empty() && prompts.Requests.back().Text == "End of slide show";
    }

    // Declared first, so it is built before, and destroyed after, the document and window that
    // read its files.
    QTemporaryDir folder;
    std::vector<std::string> paths;
    CKestorDoc doc;
    PromptLog prompts;
    // Made in the constructor because the window needs the document already set up.
    std::unique_ptr<SlideShowWindow> show;
};

} // namespace

class SlideShowWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every case writes or decodes pictures, so the imaging runtime is started once before any of
    // them.
    void initTestCase() { QVERIFY(StartImaging()); }

    // Three pictures: the first at once, the second at the first tick, the
    // third at the second with the end message; the third stays.
    void threePicturesInTurn() {
        ShowFixture f({"a.jpg", "b.jpg", "c.jpg"});
        QVERIFY(f.show->OpenFolder());
        QCOMPARE(f.show->PictureName(), QString("a.jpg"));
        QVERIFY(f.show->IsAdvancing());
        QVERIFY(f.prompts.Requests.empty());

        // Advance is called by hand in place of the timer's tick, so the walk is stepped without
        // waiting.
        f.show->Advance();
        QCOMPARE(f.show->PictureName(), QString("b.jpg"));
        QVERIFY(f.show->IsAdvancing());
        QVERIFY(f.prompts.Requests.empty());

        f.show->Advance();
        QCOMPARE(f.show->PictureName(), QString("c.jpg"));
        // At the last picture the timer stops and exactly one message is logged, while the window
        // stays open showing that picture.
        QVERIFY(!f.show->IsAdvancing());
        QCOMPARE(f.prompts.Requests.size(), size_t(1));
        const MessageRequest& end = f.prompts.Requests[0];
        QCOMPARE(end.Text, QString("End of slide show"));
        QCOMPARE(end.Title, QString("Brackenly Web Album"));
        QCOMPARE(end.Icon, QMessageBox::Warning);
        QVERIFY(f.show->IsOpen());
        QVERIFY(f.show->HasPicture());
    }

    // With a single picture there is nothing to move to: no timer and no end message.
    void onePictureNeedsNoTimer() {
        ShowFixture f({"only.jpg"});
        QVERIFY(f.show->OpenFolder());
        QCOMPARE(f.show->PictureName(), QString("only.jpg"));
        QVERIFY(!f.show->IsAdvancing());
        QVERIFY(f.prompts.Requests.empty());
    }

    void brokenPictureIsPassedOver() {
        ShowFixture f({"a.jpg", "b.jpg", "c.jpg"}, {"b.jpg"});
        QVERIFY(f.show->OpenFolder());
        QCOMPARE(f.show->PictureName(), QString("a.jpg"));
        // One tick passes over the unreadable b.jpg and lands on c.jpg, which as the last picture
        // also brings the end message.
        f.show->Advance();
        QCOMPARE(f.show->PictureName(), QString("c.jpg"));
        QVERIFY(f.EndMessageShown());
    }

    void brokenFirstPictureStillStartsTheTimer() {
        ShowFixture f({"a.jpg", "b.jpg", "c.jpg"}, {"a.jpg"});
        QVERIFY(f.show->OpenFolder());
        // Opening passes over the broken a.jpg, shows b.jpg, and the timer still runs.
        QCOMPARE(f.show->PictureName(), QString("b.jpg"));
        QVERIFY(f.show->IsAdvancing());
        f.show->Advance();
        QCOMPARE(f.show->PictureName(), QString("c.jpg"));
        QVERIFY(f.EndMessageShown());
    }

    // Nothing decodable: only the background, and the first tick ends it.
    void nothingDecodableEndsAtTheFirstTick() {
        // Both files are unreadable, yet opening succeeds and the timer starts with only the
        // background shown.
        ShowFixture f({"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg"});
        QVERIFY(f.show->OpenFolder());
        QVERIFY(!f.show->HasPicture());
        QVERIFY(f.show->IsAdvancing());
        f.show->Advance();
        QVERIFY(!f.show->HasPicture());
        QVERIFY(!f.show->IsAdvancing());
        QVERIFY(f.EndMessageShown());
    }

    // The real timer drives the same walk (a short period, waited for).
    void timerAdvancesTheShow() {
        ShowFixture f({"a.jpg", "b.jpg", "c.jpg"});
        // 10 ms ticks let the real timer reach the end quickly; the 20-second wait only bounds a
        // slow machine.
        f.show->SetAdvanceInterval(10);
        QVERIFY(f.show->OpenFolder());
        QTRY_VERIFY_WITH_TIMEOUT(f.EndMessageShown(), 20000);
        QCOMPARE(f.show->PictureName(), QString("c.jpg"));
        // Exactly one end message even though the timer ran unattended, so the ticks stop once the
        // end is reached.
        QCOMPARE(f.prompts.Requests.size(), size_t(1));
        QVERIFY(!f.show->IsAdvancing());
    }

    void defaultPeriodIsTwoSeconds() {
        CKestorDoc doc;
        SlideShowWindow show(doc);
        QCOMPARE(SlideShowWindow::kAdvanceIntervalMs, 2000);
        QVERIFY(show.windowFlags().testFlag(Qt::FramelessWindowHint));
    }

    void pathListShowsFullPaths() {
        ShowFixture f({"x.jpg", "y.jpg"});
        // The paths are given in reverse folder order to show the list's own order is kept.
        QVERIFY(f.show->OpenPaths({f.paths[1], f.paths[0]}));
        QCOMPARE(f.show->CurrentMode(), SlideShowWindow::Mode::Album);
        // In path-list mode the name shown is the full path, not only the file name.
        QCOMPARE(f.show->PictureName(), QString::fromStdString(f.paths[1]));
        f.show->Advance();
        QCOMPARE(f.show->PictureName(), QString::fromStdString(f.paths[0]));
        QVERIFY(f.EndMessageShown());
    }

    // The current picture is copied: turning the document's afterwards does
    // not reach the window, and no timer runs.
    void currentPictureIsACopy() {
        // An empty name list leaves the folder empty; only the document's own picture is used.
        ShowFixture f({});
        f.doc.SetPicture(SolidPicture(400, 100, Qt::green));
        QVERIFY(f.show->OpenCurrentPicture());
        f.doc.SetPicture(SolidPicture(100, 400, Qt::green));
        // 400 x 100 fitted to 640 x 480: width 640 gives height 160, centred at (480 - 160) / 2 =
        // 160. Following the later 100 x 400 picture would give another rectangle.
        QCOMPARE(f.show->PictureRect(), QRect(0, 160, 640, 160));
        QVERIFY(!f.show->IsAdvancing());
        // A tick in this mode neither changes the picture nor logs an end message.
        f.show->Advance();
        QCOMPARE(f.show->PictureRect(), QRect(0, 160, 640, 160));
        QVERIFY(f.prompts.Requests.empty());
    }

    void currentPictureModeWithoutPictureShowsBackground() {
        ShowFixture f({});
        QVERIFY(f.show->OpenCurrentPicture());
        QVERIFY(!f.show->HasPicture());
        // The grabbed centre pixel is the white background when there is no picture.
        QCOMPARE(f.show->grab().toImage().pixelColor(320, 240), QColor(Qt::white));
    }

    void openersDoNothingWhileOpen() {
        ShowFixture f({"a.jpg", "b.jpg"});
        QVERIFY(f.show->OpenFolder());
        // After one tick the show is on b.jpg, its last picture.
        f.show->Advance();
        // Both openers return false while a show is open, and the folder mode and current picture
        // are kept.
        QVERIFY(!f.show->OpenPaths({f.paths[0]}));
        QVERIFY(!f.show->OpenCurrentPicture());
        QCOMPARE(f.show->CurrentMode(), SlideShowWindow::Mode::Folder);
        QCOMPARE(f.show->PictureName(), QString("b.jpg"));
    }

    // Each row pairs a key with whether it closes the show; only Esc and the two Enter keys do.
    void keys_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Esc") << Qt::Key_Escape << true;
        QTest::newRow("Enter (main)") << Qt::Key_Return << true;
        QTest::newRow("Enter (keypad)") << Qt::Key_Enter << true;
        QTest::newRow("Space") << Qt::Key_Space << false;
        QTest::newRow("Right") << Qt::Key_Right << false;
        QTest::newRow("A") << Qt::Key_A << false;
    }

    void keys() {
        QFETCH(Qt::Key, key);
        QFETCH(bool, closes);
        ShowFixture f({"a.jpg", "b.jpg"});
        // The spy is attached before opening so a Closed emitted by the key press is counted.
        QSignalSpy closed(f.show.get(), &SlideShowWindow::Closed);
        QVERIFY(f.show->OpenFolder());
        QTest::keyClick(f.show.get(), key);
        // Closing stops the timer and drops the picture along with the open state; other keys
        // leave all three as they were.
        QCOMPARE(f.show->IsOpen(), !closes);
        QCOMPARE(closed.count(), closes ? 1 : 0);
        QCOMPARE(f.show->IsAdvancing(), !closes);
        QCOMPARE(f.show->HasPicture(), !closes);
        if (!closes) return;
        // Closed, the object opens a new show with whatever mode comes next.
        QVERIFY(f.show->OpenPaths({f.paths[1]}));
        QCOMPARE(f.show->PictureName(), QString::fromStdString(f.paths[1]));
    }

    // 4000 x 1000 on 1024 x 768: 1024 x 256, centred down, on white, with the
    // hint in the corner.
    void widePictureFitsTheScreen() {
        ShowFixture f({});
        const QString path = f.folder.filePath("wide.jpg");
        QVERIFY(WriteJpeg(path, SolidPicture(4000, 1000, QColor(20, 40, 200))));
        // Overrides the fixture's 640 x 480 screen before opening, so the fit uses 1024 x 768.
        f.show->SetScreenGeometry(QRect(0, 0, 1024, 768));
        QVERIFY(f.show->OpenPaths({path.toStdString()}));
        // 4000 x 1000 scaled to 1024 wide is 1024 x 256, centred at (768 - 256) / 2 = 256.
        QCOMPARE(f.show->PictureRect(), QRect(0, 256, 1024, 256));

        const QImage shown = f.show->grab().toImage();
        // The grab is in device pixels, so logical points are multiplied by the ratio before
        // sampling.
        const qreal ratio = shown.devicePixelRatio();
        auto at = [&](int x, int y) { return shown.pixelColor(QPoint(x, y) * ratio); };
        // y = 200 lies above the picture's top at 256 and y = 600 below its bottom at 512, so both
        // show the background.
        QCOMPARE(at(512, 200), QColor(Qt::white));
        QCOMPARE(at(512, 600), QColor(Qt::white));
        const QColor inside = at(512, 384);
        // JPEG compression shifts colours a little, so the inside is matched within 12 rather than
        // exactly.
        QVERIFY(qAbs(inside.blue() - 200) < 12 && qAbs(inside.red() - 20) < 12);
        // The black pixel at the corner belongs to the exit hint drawn over the background.
        QCOMPARE(at(1, 1), QColor(Qt::black));
        QCOMPARE(f.show->accessibleName(), QString("press 'ESC' to exit"));
    }
};

// Builds the application object that widget tests need, then runs every slot.
QTEST_MAIN(SlideShowWindowTest)
#include "SlideShowWindowTest.moc"
