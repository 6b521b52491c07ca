// The template preview paints its whole picture over its whole area, whatever
// the proportions, and shows nothing for a picture it could not read.

#include "settings/ui/ImagePreviewStatic.h"

#include "tests/support/TestPictures.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace kestor;

namespace {

// Blue, with a red top-left quarter: where the quarter lands shows the stretch.
Picture QuarterMarked(int width, int height) {
    // The picture starts all blue, then a red block of half its width and half its height is
    // placed at the origin; for 40 x 40 the red covers columns and rows 0 to 19.
    Picture picture = SolidTestPicture(width, height, 0, 0, 255);
    const Picture mark = SolidTestPicture(width / 2, height / 2, 255, 0, 0);
    picture.Image = picture.Image.insert(mark.Image, 0, 0).copy_memory();
    return picture;
}

// The thresholds are loose so that pixels blended by the stretch still count, and the probes stay
// a few pixels away from the red edge.
bool IsRed(QRgb pixel) {
    return qRed(pixel) > 200 && qBlue(pixel) < 60;
}
bool IsBlue(QRgb pixel) {
    return qBlue(pixel) > 200 && qRed(pixel) < 60;
}

} // namespace

class ImagePreviewStaticTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(StartImaging()); }
    void PictureIsStretchedOverTheWholeArea();
    void UnreadableFilesAndInvalidPicturesLeaveItEmpty();
};

void ImagePreviewStaticTest::PictureIsStretchedOverTheWholeArea() {
    ImagePreviewStatic preview;
    // A 40 x 40 picture in a 302 x 82 area is stretched about 7.5 times across and 2 times down. A
    // preview that kept the proportions would leave bands, and the corner probes would fail.
    preview.setFixedSize(302, 82); // far wider than the 40 x 40 picture
    preview.AssignPicture(QuarterMarked(40, 40));
    QVERIFY(preview.HasPicture());
    // Image() still reports the picture's own size, so the stretching happens only when painting.
    QCOMPARE(preview.Image().size(), QSize(40, 40));

    const QImage shot = preview.grab().toImage();
    const QRect area = preview.contentsRect();
    const QPoint centre = area.center();
    struct Probe {
        QPoint At;
        bool Red;
    };
    // If the picture fills the contents rectangle, the red quarter ends at its centre. Six pixels
    // up and left of the centre must be red, six pixels right or down must be blue, and the two
    // corners confirm the whole area is covered.
    const Probe probes[] = {
        {area.topLeft() + QPoint(3, 3), true},
        {QPoint(centre.x() - 6, centre.y() - 6), true},
        {QPoint(centre.x() + 6, centre.y() - 6), false},
        {QPoint(centre.x() - 6, centre.y() + 6), false},
        {area.bottomRight() - QPoint(3, 3), false},
    };
    for (const Probe& probe : probes) {
        const QRgb pixel = shot.pixel(probe.At);
        QVERIFY2(probe.Red ? IsRed(pixel) : IsBlue(pixel),
                 qPrintable(QStringLiteral("at %1,%2").arg(probe.At.x()).arg(probe.At.y())));
    }
}

void ImagePreviewStaticTest::UnreadableFilesAndInvalidPicturesLeaveItEmpty() {
    QTemporaryDir scratch;
    const QString broken = scratch.filePath("preview.jpg");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    ImagePreviewStatic preview;
    const std::string good = scratch.filePath("good.jpg").toStdString();
    QVERIFY(WriteTestPicture(good, 20, 10));
    for (const std::string& path :
         {broken.toStdString(), scratch.filePath("none.jpg").toStdString()}) {
        // Each round first loads a good picture, so the failure that follows is seen to clear a
        // picture that was there, not just leave an empty preview empty.
        QVERIFY(preview.SetPictureFromFile(good));
        QCOMPARE(preview.Image().size(), QSize(20, 10));
        // The first path holds text under a picture name and the second does not exist; both must
        // report failure.
        QVERIFY(!preview.SetPictureFromFile(path));
        QVERIFY(!preview.HasPicture());
    }
    preview.AssignPicture(QuarterMarked(8, 8));
    // A default Picture replaces the previously assigned one and leaves the preview without a
    // picture.
    preview.AssignPicture(Picture());
    QVERIFY(!preview.HasPicture());
}

QTEST_MAIN(ImagePreviewStaticTest)
#include "ImagePreviewStaticTest.moc"
