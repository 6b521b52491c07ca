// The image information pane and its bar: the texts a record produces, the
// camera rows of a picture without EXIF data, and a pane that follows from
// one picture to the next.

#include "imaging/ExifReader.h"
#include "imaging/ImageEncoders.h"
#include "imaging/ImagingRuntime.h"
#include "imaging/PictureIo.h"

#include "widgets/ImageInfoBar.h"
#include "widgets/ImageInfoPane.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cstring>

using namespace kestor;

// Lets the record struct be a column of the data-driven text test.
Q_DECLARE_METATYPE(ImageInfo)

namespace {

// The eleven captions of the EXIF group, used by every check that the camera rows are empty.
const char* const kExifRows[] = {
    "Camera make",        "Camera model", "Date/Time",     "X resolution (dpi)",
    "Y resolution (dpi)", "Flash used",   "Focal length",  "CCD width",
    "Exposure time",      "Aperture",     "Metering mode",
};

// Copies into a fixed char array, cutting at N - 1 characters and writing the terminator itself,
// since strncpy leaves none when the text fills the field.
template <size_t N> void SetText(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
    field[N - 1] = '\0';
}

// A camera photo's record, every camera field set.
ImageInfo CameraRecord() {
    // Value-initialised, so every field not set below is zero or an empty string.
    ImageInfo info{};
    SetText(info.FileName, "IMG_0001.JPG");
    SetText(info.CameraMake, "Canon");
    SetText(info.CameraModel, "Canon PowerShot S40");
    SetText(info.DateTime, "2003:12:14 12:01:44");
    info.IsExif = 1;
    // Kilobytes, shown with two decimals as 1234.50 KB.
    info.FileSize = 1234.5f;
    info.Width = 2272;
    info.Height = 1704;
    // 72 and 180 check the padded format: 72 shows as " 72.0", five wide, and 180 as "180.0".
    info.XResolution = 72;
    info.YResolution = 180;
    // The slow record sets this to 0 and its X resolution row is then empty.
    info.ResolutionUnit = 1;
    info.FlashUsed = 1;
    info.FocalLength = 21.3f;
    // 0.2811 inches times 25.4 is about 7.14, shown as " 7.1mm".
    info.CCDWidth = 0.2811f;
    // 0.004 s shows with the fraction 1/250; the slow record's 0.8 s shows none.
    info.ExposureTime = 0.004f;
    info.ApertureFNumber = 4.9f;
    // Metering mode 5 shows as "matrix", while the slow record's 1 shows empty.
    info.MeteringMode = 5;
    return info;
}

// Built from the camera record so only the changed fields differ; the zeroed ones must show empty
// rows.
ImageInfo SlowExposureRecord() {
    ImageInfo info = CameraRecord();
    info.ExposureTime = 0.8f;
    info.MeteringMode = 1;
    info.FlashUsed = 0;
    info.FocalLength = 0;
    info.ApertureFNumber = 0;
    info.ResolutionUnit = 0;
    return info;
}

// What a BMP gives: file facts only.
ImageInfo BitmapRecord() {
    // IsExif stays 0; with it, the test expects the camera make and focal length set here to be
    // ignored.
    ImageInfo info{};
    SetText(info.FileName, "scan.bmp");
    // Rounded to two decimals, 57.654 shows as 57.65 KB.
    info.FileSize = 57.654f;
    info.Width = 640;
    info.Height = 480;
    SetText(info.CameraMake, "left over");
    info.FocalLength = 5;
    return info;
}

} // namespace

class ImageInfoPaneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The real-file case saves and reads a BMP, which needs the imaging runtime started.
    void initTestCase() { QVERIFY(StartImaging()); }

    void startsNamedAndEmpty() {
        ImageInfoPane pane;
        // Before any record the captions carry no Y or N suffix.
        QCOMPARE(pane.GroupCaption(0), QString("General"));
        QCOMPARE(pane.GroupCaption(1), QString("Exif Info"));
        // General holds three rows and Exif Info eleven, one per entry of kExifRows.
        QCOMPARE(pane.List()->topLevelItem(0)->childCount(), 3);
        QCOMPARE(pane.List()->topLevelItem(1)->childCount(), 11);
        for (const char* row : kExifRows)
            QVERIFY2(pane.RowValue(row).isEmpty(), row);
    }

    // Each row names a record, a caption and the exact text expected beside it, leading spaces
    // included.
    void showsTheRecordsTexts_data() {
        QTest::addColumn<ImageInfo>("info");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("value");
        const ImageInfo camera = CameraRecord();
        QTest::newRow("file name") << camera << "File name"
                                   << "IMG_0001.JPG";
        QTest::newRow("file size") << camera << "File Size"
                                   << "1234.50 KB";
        QTest::newRow("pixels") << camera << "Width x Height"
                                << "2272 x 1704 pixels";
        QTest::newRow("make") << camera << "Camera make"
                              << "Canon";
        QTest::newRow("model") << camera << "Camera model"
                               << "Canon PowerShot S40";
        QTest::newRow("date") << camera << "Date/Time"
                              << "2003:12:14 12:01:44";
        QTest::newRow("72 dpi, width 5") << camera << "X resolution (dpi)"
                                         << " 72.0";
        QTest::newRow("180 dpi") << camera << "Y resolution (dpi)"
                                 << "180.0";
        QTest::newRow("flash") << camera << "Flash used"
                               << "Yes";
        QTest::newRow("focal length") << camera << "Focal length"
                                      << "21.3mm";
        QTest::newRow("CCD inches to mm") << camera << "CCD width"
                                          << " 7.1mm";
        QTest::newRow("0.004 s with fraction") << camera << "Exposure time"
                                               << " 0.004 s (1/250)";
        QTest::newRow("aperture") << camera << "Aperture"
                                  << "f/4.9";
        QTest::newRow("metering 5") << camera << "Metering mode"
                                    << "matrix";

        const ImageInfo slow = SlowExposureRecord();
        QTest::newRow("0.8 s without fraction") << slow << "Exposure time"
                                                << " 0.800 s";
        QTest::newRow("metering 1 empty") << slow << "Metering mode"
                                          << "";
        QTest::newRow("no flash") << slow << "Flash used"
                                  << "No";
        QTest::newRow("no focal length") << slow << "Focal length"
                                         << "";
        QTest::newRow("no aperture") << slow << "Aperture"
                                     << "";
        QTest::newRow("no resolution unit") << slow << "X resolution (dpi)"
                                            << "";

        const ImageInfo bitmap = BitmapRecord();
        QTest::newRow("BMP size") << bitmap << "File Size"
                                  << "57.65 KB";
        QTest::newRow("BMP pixels") << bitmap << "Width x Height"
                                    << "640 x 480 pixels";
        QTest::newRow("BMP make ignored") << bitmap << "Camera make"
                                          << "";
        QTest::newRow("BMP flash empty") << bitmap << "Flash used"
                                         << "";
    }

    void showsTheRecordsTexts() {
        QFETCH(ImageInfo, info);
        QFETCH(QString, row);
        QFETCH(QString, value);
        ImageInfoPane pane;
        // A fresh pane per row, so no earlier record can leave values behind.
        pane.ShowImageInfo(info);
        QCOMPARE(pane.RowValue(row), value);
    }

    void captionsTellWhetherExifWasFound() {
        ImageInfoPane pane;
        pane.ShowImageInfo(CameraRecord());
        QCOMPARE(pane.GroupCaption(0), QString("General"));
        // The caption adds Y or N after three spaces, following the record's IsExif.
        QCOMPARE(pane.GroupCaption(1), QString("Exif Info:   Y"));
        pane.ShowImageInfo(BitmapRecord());
        QCOMPARE(pane.GroupCaption(1), QString("Exif Info:   N"));
    }

    // The pane follows from picture to picture: nothing of the first stays.
    void nextPictureReplacesEveryValue() {
        ImageInfoPane pane;
        pane.ShowImageInfo(CameraRecord());
        QCOMPARE(pane.RowValue("Focal length"), QString("21.3mm"));
        // A zero focal length empties the row rather than keeping the earlier 21.3mm.
        pane.ShowImageInfo(SlowExposureRecord());
        QCOMPARE(pane.RowValue("Focal length"), QString());
        // A non-EXIF record empties all eleven camera rows the camera record had filled.
        pane.ShowImageInfo(BitmapRecord());
        for (const char* row : kExifRows)
            QVERIFY2(pane.RowValue(row).isEmpty(), row);
    }

    // A real BMP read by the EXIF reader: its size and pixels, no camera rows.
    void bitmapFileShowsFileFactsOnly() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::string path = folder.filePath("scan.bmp").toStdString();
        ImageEncoder bmp;
        // A non-negative result means a BMP encoder was found and filled in.
        QVERIFY(FindEncoder("image/bmp", &bmp) >= 0);
        Picture picture;
        // A 64 x 48 black image plus one constant per band gives three uniform bands, cast to 8
        // bits and tagged sRGB so it saves as a colour BMP.
        picture.Image =
            (vips::VImage::black(64, 48) + std::vector<double>{10, 200, 30})
                .cast(VIPS_FORMAT_UCHAR)
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        QVERIFY(SavePicture(picture, path, bmp).IsOk());
        ImageInfo info{};
        // Fills the record from the saved file, as a real picture would be read.
        QVERIFY(ReadImageInfo(path, &picture, info).IsOk());

        ImageInfoPane pane;
        pane.ShowImageInfo(info);
        QCOMPARE(pane.RowValue("File name"), QString("scan.bmp"));
        QCOMPARE(pane.RowValue("Width x Height"), QString("64 x 48 pixels"));
        // Bytes times 0.001, so a kilobyte here is a thousand bytes.
        const double kilobytes = QFileInfo(QString::fromStdString(path)).size() * 0.001;
        const QString size = pane.RowValue("File Size");
        QVERIFY2(size.endsWith(" KB"), qPrintable(size));
        // The " KB" suffix is cut off and the number compared within 0.005, the rounding of two
        // decimals.
        QVERIFY2(qAbs(size.chopped(3).toDouble() - kilobytes) <= 0.005, qPrintable(size));
        QCOMPARE(pane.GroupCaption(1), QString("Exif Info:   N"));
        for (const char* row : kExifRows)
            QVERIFY2(pane.RowValue(row).isEmpty(), row);
    }

    // Group and row descriptions are tooltips on column 0.
    void descriptionsAreToolTips() {
        ImageInfoPane pane;
        QTreeWidgetItem* general = pane.List()->topLevelItem(0);
        QTreeWidgetItem* exif = pane.List()->topLevelItem(1);
        QCOMPARE(general->toolTip(0), QString("image format, size"));
        QCOMPARE(exif->toolTip(0), QString("For digital cameras"));
        QCOMPARE(general->child(2)->text(0), QString("Width x Height"));
        QCOMPARE(general->child(2)->toolTip(0), QString("Width and Height"));
        QCOMPARE(exif->child(0)->toolTip(0), QString("Camera make"));
        QCOMPARE(exif->child(10)->text(0), QString("Metering mode"));
        // Metering mode, the last of the eleven, has no description.
        QCOMPARE(exif->child(10)->toolTip(0), QString());
    }

    void barHoldsThePaneFillingIt() {
        ImageInfoBar bar;
        QCOMPARE(bar.windowTitle(), QString("Image Info Bar"));
        // The pane is the bar's widget itself.
        QCOMPARE(bar.widget(), static_cast<QWidget*>(bar.Pane()));
        bar.resize(300, 500);
        // The bar is shown and exposed before the second resize, so layout runs on a real window.
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        bar.resize(260, 340);
        // Lets the layout respond to the new size before geometries are compared.
        QCoreApplication::processEvents();
        // The list fills the whole pane, and the pane keeps more than 200 of the bar's 340 height.
        QCOMPARE(bar.Pane()->List()->geometry(), bar.Pane()->rect());
        QVERIFY(bar.Pane()->height() > 200);
    }
};

// Runs each test slot under an application object.
QTEST_MAIN(ImageInfoPaneTest)
#include "ImageInfoPaneTest.moc"
