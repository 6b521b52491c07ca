// The objects scripts see: property order, types, the EXIF texts and Vars.

#include "EngineFixture.h"

#include <cstring>

namespace enginetest {
namespace {

// Checks the objects a template script sees through Kesobj: the order their properties enumerate
// in, their types, the text forms of the EXIF values, and that scripts work on copies. Each test
// writes an index and a main template, builds a TestAlbumTree, runs Generate and compares the
// expanded index.htm. The EXIF suite is parameterised over kExifCases, and each case fills the
// first photo's ImageInfo before the run. Chosen() and config_ are fixture state, so a test
// changes them before calling Generate.
const char kKeysOfKesobjAndFirstPhoto[] =
    "<KES_SCRIPT>function keys(o) { var k = []; for (var p in o) k.push(p); return k.join(','); }"
    "printdoc(keys(Kesobj), '\\n', keys(Kesobj.ImgArray[0]), '\\n', keys(Kesobj.Vars))"
    "</KES_SCRIPT>";

// Vars enumerates exactly the configured Properties in their given order, so the empty WaterMark
// still appears. Setting ExifInfo is what adds the Exif names to the photo's list.
TEST_F(EngineTest, KesobjAndPhotoPropertiesEnumerateInTheirOrder) {
    WriteTemplates(kKeysOfKesobjAndFirstPhoto, "photo");
    Chosen().ExifInfo = 1;
    config_.Properties = {{"CharSet", "utf-8"}, {"WaterMark", ""}};
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(1);
    ASSERT_EQ(Generate(tree), 0) << errorText_;
    EXPECT_EQ(Page("index.htm"),
              "Vars,PreviousIndexPage,NextIndexPage,Title,RowCount,ColumnCount,CurrentIndexPage,"
              "IndexResPath,ParentFolderCount,ParentFolderArray,ParentIndexPage,CurrentItem,"
              "CurrentIndexItem,MaxThumbWidth,UsingSameFolderImg,FolderImgWidth,FolderImgHeight,"
              "UpImgWidth,UpImgHeight,ImgArray,ChildrenFolderArray\n"
              "MainImgWidth,MainImgHeight,ThumbImgWidth,ThumbImgHeight,MainImgName,ThumbImgName,"
              "Comment,MainHtmlPage,ImgLabel,IsExif,FileSize,FileDate,ExifWidth,ExifHeight,"
              "ExifXResolution,ExifYResolution,ExifFlash,ExifFocalLength,ExifExposureTime,"
              "ExifApertureFNumber,ExifDistance,ExifMeteringMode,ExifCameraMake,ExifCameraModel,"
              "ExifFileName,ExifDateTime\n"
              "CharSet,WaterMark");
}

// Without ExifInfo neither IsExif nor any Exif name exists on the photo, while the layout names
// stay. UsingSameFolderImg reads 1 while no folder image name is chosen and 0 once FolderName is
// set; the same tree is reused for the second run.
TEST_F(EngineTest, PhotosOfATemplateWithoutExifHaveNoExifProperties) {
    WriteTemplates(
        "<KES_SCRIPT>var p = Kesobj.ImgArray[0]; printdoc('RowCount' in Kesobj, "
        "'ColumnCount' in Kesobj, 'IsExif' in p, 'ExifWidth' in p, typeof p.MainImgWidth, "
        "typeof p.ImgLabel, Kesobj.UsingSameFolderImg, Kesobj.MaxThumbWidth)</KES_SCRIPT>",
        "photo");
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(1);
    ASSERT_EQ(Generate(tree), 0) << errorText_;
    EXPECT_EQ(Page("index.htm"), "truetruefalsefalsenumberstring1160");

    Chosen().FolderName = "folder.jpg";
    ASSERT_EQ(Generate(tree), 0) << errorText_;
    EXPECT_EQ(Page("index.htm"), "truetruefalsefalsenumberstring0160");
}

// The first template assigns to Kesobj and to a photo while the index page is built. The photo
// record in the tree still holds its label "L0" afterwards, so script writes stay in the script's
// own objects.
TEST_F(EngineTest, ValuesAreCopiesThatScriptsMayChange) {
    WriteTemplates("<KES_SCRIPT>Kesobj.Title = 'changed'; Kesobj.ImgArray[0].ImgLabel = 'x';"
                   "</KES_SCRIPT>",
                   "<KES_SCRIPT>printdoc(Kesobj.Title)</KES_SCRIPT>");
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(1);
    ASSERT_EQ(Generate(tree), 0) << errorText_;
    EXPECT_EQ(tree.RootNode().Folder->Images[0].ImgLabel, "L0");
}

// One row of the EXIF suite: a name for the test, a function that fills the photo's ImageInfo, and
// the expected text.
struct ExifCase {
    const char* name;
    void (*fill)(ImageInfo&);
    const char* expected; // the photo's EXIF texts joined by "|"
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const ExifCase& c, std::ostream* os) {
    *os << c.name;
}

// Prints the photo's EXIF-related properties in a fixed order joined by "|". Each case's expected
// string therefore lists them by position, from IsExif, FileSize and FileDate through the
// dimension, resolution and camera fields to ExifDateTime.
const char kExifLine[] =
    "<KES_SCRIPT>var p = Kesobj.ImgArray[0]; printdoc([p.IsExif, p.FileSize, p.FileDate, "
    "p.ExifWidth, p.ExifHeight, p.ExifXResolution, p.ExifYResolution, p.ExifFlash, "
    "p.ExifFocalLength, p.ExifExposureTime, p.ExifApertureFNumber, p.ExifDistance, "
    "p.ExifMeteringMode, p.ExifCameraMake, p.ExifCameraModel, p.ExifFileName, p.ExifDateTime]"
    ".join('|'))"
    "</KES_SCRIPT>";

// Each case sets only the fields it is about; the expected texts show every untouched field as 0,
// 0.00 or empty.
const ExifCase kExifCases[] = {
    {"TypicalCamera",
     [](ImageInfo& i) {
         i.IsExif = 1;
         // FileSize is shown with two decimals, so 123.456 gives 123.46.
         i.FileSize = 123.456f;
         std::strcpy(i.FileDate, "7/4/2021");
         i.Width = 4000;
         i.Height = 3000;
         // Resolution is shown as XResolution divided by ResolutionUnit, with one decimal in five
         // columns: 72 over 1 gives " 72.0".
         i.XResolution = 72;
         i.YResolution = 72;
         i.ResolutionUnit = 1;
         i.FlashUsed = 1;
         // Focal length gets one decimal padded to four columns (" 7.1mm"), and exposure gets
         // three decimals padded to six (" 0.004 s").
         i.FocalLength = 7.1f;
         i.ExposureTime = 0.004f;
         i.ApertureFNumber = 2.8f;
         i.Distance = 2.5f;
         // Metering mode 5 reads matrix. In the cases below, 2 reads center weight and 3 reads
         // spot, while other modes such as 6 give an empty text.
         i.MeteringMode = 5;
         std::strcpy(i.CameraMake, "Maker");
         std::strcpy(i.CameraModel, "Model X");
         std::strcpy(i.FileName, "p0.jpg");
         std::strcpy(i.DateTime, "2021:07:04 15:42:07");
     },
     "1|123.46|7/4/2021|4000|3000| 72.0| 72.0|1| 7.1mm| 0.004 s|f/2.8|2.50m|matrix|Maker|"
     "Model X|p0.jpg|2021:07:04 15:42:07"},
    {"NoExifData",
     [](ImageInfo& i) {
         // Without IsExif the dimensions and the file name still show, FileSize reads 0.00 and the
         // date stays empty.
         i.Width = 640;
         i.Height = 480;
         std::strcpy(i.FileName, "scan.bmp");
     },
     "0|0.00||640|480|||0||||||||scan.bmp|"},
    {"CentimetreResolutionAndInfiniteDistance",
     [](ImageInfo& i) {
         // 28.35 over 0.3937008 is about 72.01, so the text is " 72.0" again. A zero YResolution
         // shows as empty.
         i.XResolution = 28.35f;
         i.YResolution = 0;
         i.ResolutionUnit = 0.3937008f;
         // A negative distance reads Infinite, where 2.5 in the first case gave 2.50m.
         i.Distance = -1;
         i.MeteringMode = 2;
     },
     "0|0.00||0|0| 72.0||0||||Infinite|center weight||||"},
    {"SpotMeteringLongExposure",
     [](ImageInfo& i) {
         i.MeteringMode = 3;
         // The padding only fills values shorter than the width, so 30 s gives 30.000 s and 105
         // gives 105.0mm. Aperture 16 gives f/16.0.
         i.ExposureTime = 30;
         i.FocalLength = 105;
         i.ApertureFNumber = 16;
     },
     "0|0.00||0|0|||0|105.0mm|30.000 s|f/16.0||spot||||"},
    {"OtherMeteringModesAreEmpty", [](ImageInfo& i) { i.MeteringMode = 6; },
     "0|0.00||0|0|||0|||||||||"},
    {"UnterminatedFieldsStopAtTheirSize",
     [](ImageInfo& i) {
         // memset leaves no terminating zero. The expected output shows each text read up to its
         // field's size and no further.
         std::memset(i.CameraMake, 'M', sizeof i.CameraMake);
         std::memset(i.DateTime, '9', sizeof i.DateTime);
     },
     "0|0.00||0|0|||0||||||MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM|||99999999999999999999"},
};

// Runs the engine fixture once per ExifCase.
class ExifTextTest : public EngineTest, public ::testing::WithParamInterface<ExifCase> {};

TEST_P(ExifTextTest, FormatsTheCameraData) {
    WriteTemplates(kExifLine, "photo");
    Chosen().ExifInfo = 1;
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(1);
    // The case fills the record after AddPhotos and before Generate, so the engine reads the
    // case's values.
    GetParam().fill(tree.RootNode().Folder->Images[0].Info);
    ASSERT_EQ(Generate(tree), 0) << errorText_;
    EXPECT_EQ(Page("index.htm"), GetParam().expected);
}

// Names each instance after its case, so a failure reads with the case name instead of an index.
INSTANTIATE_TEST_SUITE_P(Photos, ExifTextTest, ::testing::ValuesIn(kExifCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(EngineTest, LabelsWithInvalidUtf8AreRepairedNotFatal) {
    WriteTemplates("<KES_SCRIPT>printdoc(Kesobj.ImgArray[0].ImgLabel)</KES_SCRIPT>", "photo");
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(1);
    tree.RootNode().Folder->Images[0].ImgLabel = "caf\xE9"; // Latin-1 on disk
    ASSERT_EQ(Generate(tree), 0) << errorText_;
    // A label that isn't valid UTF-8 still generates. The bad byte is expected to be replaced by a
    // three-byte sequence, with the rest of the label unchanged.
    EXPECT_EQ(Page("index.htm"), "caf\xEF\xBF\xBD");
}

} // namespace
} // namespace enginetest
