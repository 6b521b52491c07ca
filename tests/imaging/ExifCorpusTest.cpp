// The reader against exiftool on real camera photos: makers in both byte orders,
// maker notes, GPS blocks, a phone photo, and deliberately broken files.

#include "imaging/ExifReader.h"

#include "tests/support/ShellCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace kestor;

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

const fs::path kPhotos = fs::path(KESTOR_CORPUS_DIR) / "photos";

// Group-qualified, so that maker-note copies of a tag (Canon's MeteringMode, Kodak's
// ISO) are never taken for the EXIF values the reader looks at.
const char* const kExiftoolTags[] = {
    "-IFD0:Make",
    "-IFD0:Model",
    "-IFD0:Orientation",
    "-ExifIFD:DateTimeOriginal",
    "-File:ImageWidth",
    "-File:ImageHeight",
    "-File:ExifByteOrder",
    "-File:Comment",
    "-ExifIFD:Flash",
    "-ExifIFD:FNumber",
    "-ExifIFD:ApertureValue",
    "-ExifIFD:MaxApertureValue",
    "-ExifIFD:ExposureTime",
    "-ExifIFD:ShutterSpeedValue",
    "-ExifIFD:FocalLength",
    "-ExifIFD:ISO",
    "-ExifIFD:ExposureCompensation",
    "-ExifIFD:MeteringMode",
    "-ExifIFD:UserComment",
};

std::string CommandOutput(const std::string& command) {
    return RunCommand(command).output;
}

std::vector<std::string> CorpusPhotos() {
    std::vector<std::string> photos;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(kPhotos, error))
        if (entry.path().extension() == ".jpg") photos.push_back(entry.path().string());
    std::sort(photos.begin(), photos.end());
    return photos;
}

// exiftool prints most numbers as numbers but long ones as strings, and multi-valued
// tags as "a b": the first number in either form.
double NumberOf(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return std::strtod(value.get<std::string>().c_str(), nullptr);
    return 0;
}

double NumberOr(const Json& record, const char* key, double fallback = 0) {
    return record.contains(key) ? NumberOf(record[key]) : fallback;
}

std::string TextOr(const Json& record, const char* key) {
    if (!record.contains(key)) return {};
    return record[key].is_string() ? record[key].get<std::string>() : record[key].dump();
}

std::string RightTrimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

void ExpectClose(const char* what, float actual, double expected) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-5 + 1e-9) << what;
}

// The reader takes ExposureTime, else 2^-ShutterSpeedValue; exiftool -n prints
// ShutterSpeedValue already converted to seconds.
double ExpectedExposureTime(const Json& e) {
    double time = NumberOr(e, "ExifIFD:ExposureTime");
    return time != 0 ? time : NumberOr(e, "ExifIFD:ShutterSpeedValue");
}

// FNumber, else ApertureValue, else MaxApertureValue; exiftool -n prints both APEX
// apertures already converted to an f-number.
double ExpectedFNumber(const Json& e) {
    double fNumber = NumberOr(e, "ExifIFD:FNumber");
    if (fNumber != 0) return fNumber;
    if (e.contains("ExifIFD:ApertureValue")) return NumberOr(e, "ExifIFD:ApertureValue");
    return NumberOr(e, "ExifIFD:MaxApertureValue");
}

int ExpectedIso(const Json& e) {
    int iso = static_cast<int>(NumberOr(e, "ExifIFD:ISO"));
    return iso < 50 ? iso * 200 : iso;
}

int ExpectedOrientation(const Json& e) {
    int orientation = static_cast<int>(NumberOr(e, "IFD0:Orientation"));
    return orientation >= 1 && orientation <= 8 ? orientation : 0;
}

// The comment segment where there is one, else the EXIF user comment. Every corpus
// file with a comment segment has it after its EXIF block; one before the block would
// be cleared by it and need the segment order to predict.
std::string ExpectedComment(const Json& e) {
    if (e.contains("File:Comment")) return TextOr(e, "File:Comment");
    return TextOr(e, "ExifIFD:UserComment");
}

class ExifCorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        photos_ = CorpusPhotos();
        if (photos_.empty() || std::system("command -v exiftool >/dev/null 2>&1") != 0) return;
        std::string command = "exiftool -n -j -G1";
        for (const char* tag : kExiftoolTags)
            command += std::string(" ") + tag;
        for (const std::string& photo : photos_)
            command += " " + ShellQuoted(photo);
        Json all = Json::parse(CommandOutput(command + " 2>/dev/null"), nullptr, false);
        if (!all.is_array()) return;
        for (const Json& record : all)
            exiftool_[record["SourceFile"].get<std::string>()] = record;
    }

    void SetUp() override {
        if (photos_.empty()) GTEST_SKIP() << "no corpus photos in " << kPhotos;
        if (exiftool_.empty())
            GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed or failed";
    }

    static std::vector<std::string> photos_;
    static std::map<std::string, Json> exiftool_;
};

std::vector<std::string> ExifCorpusTest::photos_;
std::map<std::string, Json> ExifCorpusTest::exiftool_;

TEST_F(ExifCorpusTest, AgreesWithExiftoolOnEveryPhoto) {
    for (const std::string& photo : photos_) {
        SCOPED_TRACE(photo);
        ASSERT_TRUE(exiftool_.count(photo));
        const Json& e = exiftool_[photo];
        ImageInfo info{};
        ExifReader reader;
        ASSERT_TRUE(reader.Read(photo, nullptr, info));

        EXPECT_EQ(info.IsExif, e.contains("File:ExifByteOrder") ? 1 : 0)
            << (reader.HeaderStatus().IsOk() ? "" : reader.HeaderStatus().Text());
        EXPECT_EQ(info.Width, NumberOr(e, "File:ImageWidth"));
        EXPECT_EQ(info.Height, NumberOr(e, "File:ImageHeight"));
        // exiftool drops the blank padding some cameras put after Make and Model; the
        // record keeps the bytes as written.
        EXPECT_EQ(RightTrimmed(info.CameraMake), TextOr(e, "IFD0:Make").substr(0, 31));
        EXPECT_EQ(RightTrimmed(info.CameraModel), TextOr(e, "IFD0:Model").substr(0, 39));
        EXPECT_EQ(std::string(info.DateTime), TextOr(e, "ExifIFD:DateTimeOriginal").substr(0, 19));
        EXPECT_EQ(info.Orientation, ExpectedOrientation(e));
        // FlashUsed looks at the low three bits (fired and strobe return); return light is
        // only ever reported when the flash fired, so it matches the fired bit.
        EXPECT_EQ(info.FlashUsed, static_cast<int>(NumberOr(e, "ExifIFD:Flash")) & 1);
        ExpectClose("FNumber", info.ApertureFNumber, ExpectedFNumber(e));
        ExpectClose("ExposureTime", info.ExposureTime, ExpectedExposureTime(e));
        ExpectClose("FocalLength", info.FocalLength, NumberOr(e, "ExifIFD:FocalLength"));
        ExpectClose("ExposureBias", info.ExposureBias, NumberOr(e, "ExifIFD:ExposureCompensation"));
        EXPECT_EQ(info.ISOEquivalent, ExpectedIso(e));
        EXPECT_EQ(info.MeteringMode, NumberOr(e, "ExifIFD:MeteringMode"));
        EXPECT_EQ(std::string(info.Comments), ExpectedComment(e));
    }
}

// Every photo cut short at many points inside its headers: the reader must end
// quietly wherever the bytes stop.
TEST_F(ExifCorpusTest, TruncatedPhotosReadQuietly) {
    for (const std::string& photo : photos_) {
        SCOPED_TRACE(photo);
        std::ifstream file(photo, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(file), {});
        std::istringstream whole(bytes);
        ImageInfo full{};
        ExifReader().ReadJpegMarkers(whole, full).Ignore();

        size_t headerEnd = std::min<size_t>(bytes.size(), 70000);
        for (size_t cut = 0; cut < headerEnd; cut += 61) {
            std::istringstream in(bytes.substr(0, cut));
            ImageInfo info{};
            ExifReader reader;
            Status walk = reader.ReadJpegMarkers(in, info);
            if (walk.IsOk()) {
                EXPECT_EQ(info.Width, full.Width) << "cut at " << cut;
                continue;
            }
            const std::string& error = walk.Text();
            EXPECT_TRUE(error == "Not a JPEG stream" || error == "invalid marker" ||
                        error == "Premature end of file?")
                << "cut at " << cut << ": " << error;
        }
    }
}

} // namespace
