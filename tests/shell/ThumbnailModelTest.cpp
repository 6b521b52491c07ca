// The thumbnail view's rows: events of a load that is no longer current are
// dropped, and thumbnails kept compressed come back with their size, pixel
// ratio and colours, however many rows were drawn in between.

#include "shell/ThumbnailModel.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace kestor;

namespace {

// A thumbnail whose four quadrants have their own colours, so that a mix-up
// of rows, a stale pixmap or a lost quadrant shows.
struct Quadrants {
    // Four distinct colours, one per quarter of the image.
    QColor TopLeft, TopRight, BottomLeft, BottomRight;
};

// shade = (row × 37) % 200 lies in 0..199, for example 37 for row 1 and 22 for row 6, so
// neighbouring rows differ. Rows 200 apart get the same colours.
Quadrants RowColours(int row) {
    const int shade = (row * 37) % 200;
    return {QColor(220, shade, 30), QColor(30, 200, shade), QColor(shade, 40, 210),
            QColor(240, 240, 240 - shade)};
}

// For odd sizes the right and bottom quadrants take the extra pixel: a width of 121 gives 60 on
// the left and 61 on the right. Every pixel is painted, so no uninitialised data remains in the
// image.
QImage QuadrantImage(QSize size, const Quadrants& colours) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    painter.fillRect(0, 0, halfWidth, halfHeight, colours.TopLeft);
    painter.fillRect(halfWidth, 0, size.width() - halfWidth, halfHeight, colours.TopRight);
    painter.fillRect(0, halfHeight, halfWidth, size.height() - halfHeight, colours.BottomLeft);
    painter.fillRect(halfWidth, halfHeight, size.width() - halfWidth, size.height() - halfHeight,
                     colours.BottomRight);
    return image;
}

// A difference of up to 8 in each channel still counts as the same colour.
bool Near(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 &&
           qAbs(a.blue() - b.blue()) <= 8;
}

// Each quadrant's colour at its centre.
bool ShowsQuadrants(const QPixmap& pixmap, const Quadrants& colours) {
    // Samples are taken at the quarter points, well away from the quadrant borders; a 240-wide
    // image is read at x = 60 and x = 180.
    const QImage image = pixmap.toImage();
    const int w = image.width();
    const int h = image.height();
    return Near(image.pixelColor(w / 4, h / 4), colours.TopLeft) &&
           Near(image.pixelColor(3 * w / 4, h / 4), colours.TopRight) &&
           Near(image.pixelColor(w / 4, 3 * h / 4), colours.BottomLeft) &&
           Near(image.pixelColor(3 * w / 4, 3 * h / 4), colours.BottomRight);
}

// Names("p", 2) gives p0.jpg and p1.jpg.
QStringList Names(const QString& prefix, int count) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString("%1%2.jpg").arg(prefix).arg(i);
    return names;
}

} // namespace

class ThumbnailModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void EventsOfAStaleLoadAreDropped();
    void ThumbnailsKeepSizeRatioAndColours_data();
    void ThumbnailsKeepSizeRatioAndColours();
    void EveryRowSurvivesManyMoreThanThePixmapsKept();
    void ANewThumbnailOrLoadNeverShowsTheOldPixels();
    void PendingAndBrokenRowsShowTheirPlaceholders();
};

// Every event carries a load id, and only events for the current load may change rows or signal
// completion.
void ThumbnailModelTest::EventsOfAStaleLoadAreDropped() {
    ThumbnailModel model;
    QSignalSpy done(&model, &ThumbnailModel::LoadDone);
    const QImage red = QuadrantImage({120, 80}, RowColours(0));
    model.StartLoad(1);
    model.OnRowsInserted(1, 0, Names("old", 3));
    model.OnThumbnailReady(1, 0, red);
    QVERIFY(model.HasThumbnail(0));

    model.StartLoad(2);
    // Starting a load empties the rows at once, before any of the new load's rows arrive.
    QCOMPARE(model.rowCount(), 0);
    model.OnRowsInserted(1, 3, Names("late", 2)); // the old load's next batch
    model.OnRowsInserted(2, 0, Names("new", 2));
    model.OnRowsInserted(1, 2, Names("late", 1)); // would fit right after the new rows
    model.OnRowsInserted(2, 5, Names("gap", 1));  // not next in order
    // A thumbnail from load 1 is ignored even for a row number that exists in load 2.
    model.OnThumbnailReady(1, 0, red);
    // Rows out of range, past the end or negative, are ignored rather than added.
    model.OnThumbnailReady(2, 2, red); // no such row
    model.OnThumbnailReady(2, -1, red);
    // Finishing the stale load does not emit LoadDone.
    model.OnLoadFinished(1, true);

    QCOMPARE(model.CurrentLoad(), quint64(2));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0).data().toString(), QString("new0.jpg"));
    QCOMPARE(model.index(1).data().toString(), QString("new1.jpg"));
    QVERIFY(!model.HasThumbnail(0));
    QVERIFY(!model.HasThumbnail(1));
    QVERIFY(model.Thumbnail(0).isNull());
    QCOMPARE(done.count(), 0);
    // LoadDone is emitted even when the second argument is false, and its first argument is the
    // load id.
    model.OnLoadFinished(2, false);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).value<quint64>(), quint64(2));
}

void ThumbnailModelTest::ThumbnailsKeepSizeRatioAndColours_data() {
    QTest::addColumn<double>("ratio");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("1.5x") << 1.5;
    QTest::newRow("2x") << 2.0;
    QTest::newRow("3x") << 3.0;
}

void ThumbnailModelTest::ThumbnailsKeepSizeRatioAndColours() {
    QFETCH(double, ratio);
    ThumbnailModel model;
    model.SetDevicePixelRatio(ratio);
    // The pixel size is the logical thumbnail size scaled by the ratio; fractional ratios are
    // included to cover rounding.
    const QSize pixels = ThumbnailModel::ThumbnailSize() * ratio;
    model.StartLoad(1);
    model.OnRowsInserted(1, 0, Names("p", 2));
    for (int row = 0; row < 2; ++row)
        model.OnThumbnailReady(1, row, QuadrantImage(pixels, RowColours(row + 1)));
    for (int row = 0; row < 2; ++row) {
        const QPixmap thumbnail = model.Thumbnail(row);
        QCOMPARE(thumbnail.size(), pixels);
        QCOMPARE(thumbnail.devicePixelRatio(), ratio);
        // The pixel size divided by the ratio gives back the logical thumbnail size.
        QCOMPARE(thumbnail.deviceIndependentSize(), QSizeF(ThumbnailModel::ThumbnailSize()));
        QVERIFY(ShowsQuadrants(thumbnail, RowColours(row + 1)));
        // The view's decoration role gives the same pixels and ratio as Thumbnail.
        const QPixmap drawn = model.index(row).data(Qt::DecorationRole).value<QPixmap>();
        QCOMPARE(drawn.size(), pixels);
        QCOMPARE(drawn.devicePixelRatio(), ratio);
        QVERIFY(ShowsQuadrants(drawn, RowColours(row + 1)));
    }
}

void ThumbnailModelTest::EveryRowSurvivesManyMoreThanThePixmapsKept() {
    // 600 rows at 2x are 90 MB as pixmaps, far more than the model keeps
    // decoded: rows drawn long ago come back from their compressed bytes.
    ThumbnailModel model;
    model.SetDevicePixelRatio(2.0);
    const int rows = 600;
    const QSize pixels = ThumbnailModel::ThumbnailSize() * 2;
    model.StartLoad(7);
    model.OnRowsInserted(7, 0, Names("IMG_", rows));
    for (int row = 0; row < rows; ++row)
        model.OnThumbnailReady(7, row, QuadrantImage(pixels, RowColours(row)));
    // The second pass reads each row again after all 600 have been drawn, so rows drawn long
    // before must be rebuilt correctly.
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < rows; ++row) {
            const QPixmap thumbnail = model.Thumbnail(row);
            QCOMPARE(thumbnail.size(), pixels);
            QCOMPARE(thumbnail.devicePixelRatio(), 2.0);
            // QFAIL names the row that lost its pixels instead of stopping at a bare verify.
            if (!ShowsQuadrants(thumbnail, RowColours(row)))
                QFAIL(qPrintable(QString("row %1 lost its pixels").arg(row)));
        }
    }
}

void ThumbnailModelTest::ANewThumbnailOrLoadNeverShowsTheOldPixels() {
    ThumbnailModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.StartLoad(1);
    model.OnRowsInserted(1, 0, Names("a", 1));
    model.OnThumbnailReady(1, 0, QuadrantImage({120, 80}, RowColours(1)));
    QVERIFY(ShowsQuadrants(model.Thumbnail(0), RowColours(1))); // now decoded and kept

    // Saved turned: the row shows the new pixels, not the kept pixmap.
    model.ReplaceThumbnail(0, QuadrantImage({120, 80}, RowColours(2)));
    QVERIFY(ShowsQuadrants(model.Thumbnail(0), RowColours(2)));
    // By this point the spy has seen two dataChanged signals, and the last one names the
    // decoration role among its roles (argument 2).
    QCOMPARE(changed.count(), 2);
    QVERIFY(changed.last().at(2).value<QList<int>>().contains(Qt::DecorationRole));

    // Another folder: its row 0 is pending, then its own.
    model.StartLoad(2);
    model.OnRowsInserted(2, 0, Names("b", 1));
    // The new load's row 0 is pending, even though the previous load's row 0 had a pixmap kept.
    QVERIFY(model.Thumbnail(0).isNull());
    model.OnThumbnailReady(2, 0, QuadrantImage({120, 80}, RowColours(3)));
    QVERIFY(ShowsQuadrants(model.Thumbnail(0), RowColours(3)));
}

void ThumbnailModelTest::PendingAndBrokenRowsShowTheirPlaceholders() {
    ThumbnailModel model;
    model.SetDevicePixelRatio(2.0);
    model.StartLoad(1);
    model.OnRowsInserted(1, 0, Names("x", 2));
    // The pending placeholder is sized for the pixel ratio: twice the logical size at 2x.
    const QPixmap pending = model.index(0).data(Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(pending.size(), ThumbnailModel::ThumbnailSize() * 2);
    QCOMPARE(pending.devicePixelRatio(), 2.0);
    QVERIFY(model.Thumbnail(0).isNull());
    QVERIFY(!model.HasThumbnail(0));

    // A null image marks the row as having a thumbnail, shown as the broken placeholder, which
    // differs from the pending one.
    model.OnThumbnailReady(1, 0, QImage()); // could not be decoded
    QVERIFY(model.HasThumbnail(0));
    QCOMPARE(model.Thumbnail(0).toImage(), model.PlaceholderPixmap().toImage());
    QCOMPARE(model.index(0).data(Qt::DecorationRole).value<QPixmap>().toImage(),
             model.PlaceholderPixmap().toImage());
    QVERIFY(model.PlaceholderPixmap().toImage() != pending.toImage());
    // Rows past the end or negative yield a null pixmap.
    QCOMPARE(model.Thumbnail(5).isNull(), true);
    QCOMPARE(model.Thumbnail(-1).isNull(), true);
}

QTEST_MAIN(ThumbnailModelTest)
#include "ThumbnailModelTest.moc"
