/*
 * Tests how FormatImageInfo turns an ImageInfo record into captioned groups of name, value and
 * description rows, and how ExposureTimeText and MeteringModeText render single values. Rows are
 * looked up by name across all groups. Row positions matter only where the group count, the row
 * count or the last row is asserted.
 */
#include "imaging/ImageInfoTexts.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kestor;

namespace {

// Returns the value of the first row with that name in any group. A missing name records a
// non-fatal failure and yields an empty string, so the test still runs its remaining checks.
std::string Value(const std::vector<ImageInfoGroup>& groups, const std::string& name) {
    for (const ImageInfoGroup& group : groups)
        for (const ImageInfoRow& row : group.Rows)
            if (row.Name == name) return row.Value;
    ADD_FAILURE() << "no row " << name;
    return std::string();
}

ImageInfo CameraPhoto() {
    // Value-initialising zeroes every field that is not set below.
    ImageInfo info{};
    info.IsExif = 1;
    std::strcpy(info.FileName, "dsc01.jpg");
    std::strcpy(info.CameraMake, "Brackenly");
    info.FileSize = 1234.5f;
    info.Width = 2048;
    info.Height = 1536;
    info.XResolution = 72;
    info.YResolution = 300;
    info.ResolutionUnit = 1;
    info.FocalLength = 7.4f;
    info.CCDWidth = 0.2f;
    info.ExposureTime = 0.004f;
    info.ApertureFNumber = 2.8f;
    info.MeteringMode = 5;
    return info;
}

TEST(ImageInfoTexts, CameraPhotoRowsAreFormattedAsThePaneShowsThem) {
    auto groups = FormatImageInfo(CameraPhoto());
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].Caption, "General");
    EXPECT_EQ(groups[1].Caption, "Exif Info:   Y");
    EXPECT_EQ(groups[1].Rows.size(), 11u);
    EXPECT_EQ(groups[1].Rows.back().Description, ""); // "Metering mode" has none
    EXPECT_EQ(Value(groups, "File name"), "dsc01.jpg");
    EXPECT_EQ(Value(groups, "File Size"), "1234.50 KB");
    EXPECT_EQ(Value(groups, "Width x Height"), "2048 x 1536 pixels");
    EXPECT_EQ(Value(groups, "Camera make"), "Brackenly");
    EXPECT_EQ(Value(groups, "X resolution (dpi)"), " 72.0");
    EXPECT_EQ(Value(groups, "Y resolution (dpi)"), "300.0");
    EXPECT_EQ(Value(groups, "Flash used"), "No");
    EXPECT_EQ(Value(groups, "Focal length"), " 7.4mm");
    EXPECT_EQ(Value(groups, "CCD width"), " 5.1mm");
    EXPECT_EQ(Value(groups, "Exposure time"), " 0.004 s (1/250)");
    EXPECT_EQ(Value(groups, "Aperture"), "f/2.8");
    EXPECT_EQ(Value(groups, "Metering mode"), "matrix");
}

TEST(ImageInfoTexts, SingleValues) {
    struct Case {
        float exposure;
        const char* text;
    } exposures[] = {
        {0.004f, " 0.004 s (1/250)"}, {0.5f, " 0.500 s (1/2)"}, {0.8f, " 0.800 s"}, {0, ""}};
    for (const Case& c : exposures)
        EXPECT_EQ(ExposureTimeText(c.exposure), c.text) << c.exposure;
    // Mode 1 gives empty text, as mode 5 did above for a description.
    EXPECT_EQ(MeteringModeText(1), "");
    EXPECT_EQ(MeteringModeText(2), "center weight");
    EXPECT_EQ(MeteringModeText(3), "spot");
}

// Clearing IsExif turns the caption to N and empties every camera row, while general rows such as
// the size stay filled. With EXIF on, a zero focal length, resolution unit or aperture each leaves
// its own row empty.
TEST(ImageInfoTexts, WithoutExifTheCameraRowsAreEmpty) {
    ImageInfo info = CameraPhoto();
    info.IsExif = 0;
    auto groups = FormatImageInfo(info);
    EXPECT_EQ(groups[1].Caption, "Exif Info:   N");
    for (const ImageInfoRow& row : groups[1].Rows)
        EXPECT_EQ(row.Value, "") << row.Name;
    EXPECT_EQ(Value(groups, "Width x Height"), "2048 x 1536 pixels");

    info.IsExif = 1;
    info.FocalLength = 0;
    info.ResolutionUnit = 0;
    info.ApertureFNumber = 0;
    groups = FormatImageInfo(info);
    EXPECT_EQ(Value(groups, "Focal length"), "");
    EXPECT_EQ(Value(groups, "X resolution (dpi)"), "");
    EXPECT_EQ(Value(groups, "Aperture"), "");
}

TEST(ImageInfoTexts, UnterminatedTextFieldsStopAtTheirEnd) {
    ImageInfo info = CameraPhoto();
    // memset fills the whole array with no terminating zero. The expected 32 characters show the
    // formatter stops at the field's own length.
    std::memset(info.CameraMake, 'M', sizeof info.CameraMake);
    EXPECT_EQ(Value(FormatImageInfo(info), "Camera make"), std::string(32, 'M'));
}

} // namespace
