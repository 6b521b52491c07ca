// The worker thread that turns the document's picture: every turn and mirror
// lands where it should, requests run in order, and nothing runs once stopped
// or while a Hold keeps it still.

#include "viewing/TransformWorker.h"
#include "album/KestorDoc.h"
#include "imaging/PictureTransforms.h"
#include "widgets/PictureImage.h"

#include "ViewingTestSupport.h"

#include <QTest>

#include <vector>

using namespace kestor;

using namespace viewing_test;

// Registers the list of turns so it can be a column of the data-driven test.
Q_DECLARE_METATYPE(std::vector<RotateFlipTurn>)

namespace {

// The four places the red mark can end up after turns and mirrors.
enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// Which corner of the picture holds the red mark.
Corner MarkedCorner(const Picture& picture) {
    const QImage image = ToQImage(picture);
    // Samples are taken 4 pixels in from each corner, inside the mark (80 x 60 on a 640 x 480
    // picture), away from the edge pixels.
    const int inset = 4;
    const QPoint points[] = {{inset, inset},
                             {image.width() - 1 - inset, inset},
                             {inset, image.height() - 1 - inset},
                             {image.width() - 1 - inset, image.height() - 1 - inset}};
    const Corner corners[] = {Corner::TopLeft, Corner::TopRight, Corner::BottomLeft,
                              Corner::BottomRight};
    // Corners are tried in the listed order and the first with a strong red channel wins; the blue
    // background has red 0.
    for (int i = 0; i < 4; ++i)
        if (QColor(image.pixel(points[i])).red() > 128) return corners[i];
    // Falls back to TopLeft when no sampled point is red.
    return Corner::TopLeft;
}

// Counts Transformed as the view gets it: queued onto this thread.
struct TransformCounter {
    // The queued connection delivers each Transformed through this thread's event loop, as a view
    // would get it, so an emission from the worker thread is counted only once events are
    // processed.
    explicit TransformCounter(TransformWorker& worker) {
        QObject::connect(
            &worker, &TransformWorker::Transformed, &receiver, [this] { ++count; },
            Qt::QueuedConnection);
    }
    int Delivered() {
        // Processes the queued deliveries before the count is read.
        QCoreApplication::processEvents();
        return count;
    }
    // Context object of the connection; the lambda stops being called once it is destroyed.
    QObject receiver;
    int count = 0;
};

} // namespace

class TransformWorkerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(StartImaging()); }

    void turnsTheDocumentsPicture_data() {
        QTest::addColumn<std::vector<RotateFlipTurn>>("turns");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("corner");
        using T = RotateFlipTurn;
        // A 90-degree turn of 640 x 480 swaps the sides to 480 x 640; the top-left mark goes top
        // right for a right turn and bottom left for a left one.
        QTest::newRow("Rotate Right 90: tall")
            << std::vector<T>{T::RotateRight90} << QSize(480, 640) << int(Corner::TopRight);
        QTest::newRow("Rotate Left 90: tall")
            << std::vector<T>{T::RotateLeft90} << QSize(480, 640) << int(Corner::BottomLeft);
        QTest::newRow("Left twice is 180") << std::vector<T>{T::RotateLeft90, T::RotateLeft90}
                                           << QSize(640, 480) << int(Corner::BottomRight);
        QTest::newRow("Right twice is 180") << std::vector<T>{T::RotateRight90, T::RotateRight90}
                                            << QSize(640, 480) << int(Corner::BottomRight);
        QTest::newRow("Flip Horizontal")
            << std::vector<T>{T::FlipHorizontal} << QSize(640, 480) << int(Corner::TopRight);
        QTest::newRow("Flip Vertical")
            << std::vector<T>{T::FlipVertical} << QSize(640, 480) << int(Corner::BottomLeft);
        QTest::newRow("Right then Left undoes it")
            << std::vector<T>{T::RotateRight90, T::RotateLeft90} << QSize(640, 480)
            << int(Corner::TopLeft);
        // Four rights bring the picture back to where it started, and the counter must still see
        // four reports.
        QTest::newRow("four quick Rights, none lost")
            << std::vector<T>{T::RotateRight90, T::RotateRight90, T::RotateRight90,
                              T::RotateRight90}
            << QSize(640, 480) << int(Corner::TopLeft);
    }

    void turnsTheDocumentsPicture() {
        QFETCH(std::vector<RotateFlipTurn>, turns);
        QFETCH(QSize, size);
        QFETCH(int, corner);
        CKestorDoc doc;
        doc.SetPicture(MarkedPicture(640, 480));
        TransformWorker worker(doc);
        TransformCounter counter(worker);
        // All requests are queued without waiting, so what is checked is the order and number of
        // runs on the worker.
        for (RotateFlipTurn turn : turns)
            worker.RequestTransform(turn);
        { TransformWorker::Hold waitForAll(worker); }

        // Read only after the Hold, which the test relies on to wait for every queued turn.
        const Picture picture = doc.GetPicture();
        QCOMPARE(QSize(picture.Width(), picture.Height()), size);
        QCOMPARE(int(MarkedCorner(picture)), corner);
        // One Transformed per request, none merged or dropped.
        QCOMPARE(counter.Delivered(), int(turns.size()));
    }

    void withoutPictureNothingIsReported() {
        CKestorDoc doc;
        TransformWorker worker(doc);
        TransformCounter counter(worker);
        // With no picture in the document the request leaves it without one and reports nothing.
        worker.RequestTransform(RotateFlipTurn::RotateRight90);
        { TransformWorker::Hold waitForAll(worker); }
        QVERIFY(!doc.HasPicture());
        QCOMPARE(counter.Delivered(), 0);
    }

    // A Hold keeps turns from running; they run once it ends.
    void holdKeepsTheWorkerStill() {
        CKestorDoc doc;
        doc.SetPicture(MarkedPicture(64, 48));
        TransformWorker worker(doc);
        {
            TransformWorker::Hold hold(worker);
            worker.RequestTransform(RotateFlipTurn::RotateRight90);
            // A second Hold taken while the first is held must return without waiting for the held
            // turn, or the test would hang here.
            TransformWorker::Hold nested(worker); // must not wait for the held turn
            // Still 64 wide, so the held turn has not run.
            QCOMPARE(doc.GetPicture().Width(), 64);
        }
        { TransformWorker::Hold waitForAll(worker); }
        // Once both Holds end the turn runs and 64 x 48 becomes 48 x 64.
        QCOMPARE(doc.GetPicture().Width(), 48);
    }

    void stoppedWorkerIgnoresRequests() {
        CKestorDoc doc;
        doc.SetPicture(MarkedPicture(64, 48));
        TransformWorker worker(doc);
        // Stopping a second time is accepted.
        worker.Stop();
        worker.Stop();
        worker.RequestTransform(RotateFlipTurn::RotateRight90);
        { TransformWorker::Hold afterStop(worker); }
        // Width unchanged: the request made after Stop never ran.
        QCOMPARE(doc.GetPicture().Width(), 64);
    }
};

// Builds the application object and runs each test slot.
QTEST_MAIN(TransformWorkerTest)
#include "TransformWorkerTest.moc"
