// Drives the built kestor-cli: `info` on corpus photos, a picture without EXIF and a
// missing file.

#include "tests/support/ShellCommand.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json; // keeps the key order of each line

namespace {

// The corpus folder comes from the build; the tests that need corpus photos skip themselves when a
// photo is absent instead of failing.
const fs::path kPhotos = fs::path(KESTOR_CORPUS_DIR) / "photos";

// exitCode stays -1 when the command could not be started or did not end by a normal exit.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Quoted(const std::string& text) {
    return ShellQuoted(text);
}

class InfoCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshTestFolder("info-command");
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Builds a shell command from shell-quoted arguments, reads stdout through popen until it
    // ends, and sends stderr to a file in the test folder. That file is read only after pclose has
    // waited for the process, so it holds the whole error output.
    RunResult Info(const std::vector<std::string>& args) {
        std::string command = Quoted(KESTOR_CLI) + " info";
        for (const std::string& arg : args)
            command += " " + Quoted(arg);
        fs::path errFile = dir_ / "stderr.txt";
        command += " 2>" + Quoted(errFile.string());

        RunResult result;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return result;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.out.append(buffer, n);
        int status = pclose(pipe);
        // A process ended by a signal gives -1 here, which no test expects.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(errFile);
        result.err.assign(std::istreambuf_iterator<char>(err), {});
        return result;
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path dir_;
};

// Parsing with exceptions off turns a line that is not JSON into a discarded value instead of
// throwing, so the later is_object checks report a bad line with the whole output.
std::vector<Json> JsonLines(const std::string& text) {
    std::vector<Json> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(Json::parse(line, nullptr, false));
    return lines;
}

// A 7 x 5 24-bit BMP: no EXIF, so its size has to come from the decoder.
std::string SmallBmp() {
    // Each row holds 7 pixels of 3 bytes, which is 21 bytes, padded to 24 because BMP rows are
    // multiples of four bytes. That gives 5 rows of 24 bytes, 120 bytes of pixels, and a file size
    // of 54 + 120 = 174.
    const int width = 7, height = 5, row = 24, pixels = row * height;
    std::string bmp = "BM";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp += char(v >> (8 * i) & 0xFF);
    };
    auto put16 = [&](uint32_t v) {
        bmp += char(v & 0xFF);
        bmp += char(v >> 8 & 0xFF);
    };
    put32(54 + pixels);
    put32(0);
    put32(54);
    put32(40);
    put32(width);
    put32(height);
    put16(1);
    put16(24);
    put32(0);
    put32(pixels);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    bmp += std::string(pixels, '\x40');
    return bmp;
}

// The missing file sits between two readable files. The run still prints a line for the BMP after
// it, names the missing file on stderr and exits 1. That leaves two JSON lines, not three.
TEST_F(InfoCommandTest, JsonLinesCarryTheRecordAndAMissingFileFailsLast) {
    if (!fs::exists(kPhotos / "Nikon_D70.jpg")) GTEST_SKIP() << "no corpus photos in " << kPhotos;
    std::string nikon = (kPhotos / "Nikon_D70.jpg").string();
    std::string missing = (dir_ / "missing.jpg").string();
    std::string bmp = Write("plain.bmp", SmallBmp());

    RunResult run = Info({"--json", nikon, missing, bmp});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;

    std::vector<Json> lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    const Json& photo = lines[0];
    ASSERT_TRUE(photo.is_object()) << run.out;

    // The exact key order can be checked only because ordered_json keeps keys in the order the
    // line wrote them.
    std::vector<std::string> keys;
    for (const auto& item : photo.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "path",           "ExifVersion",      "CameraMake",     "CameraModel",
                        "DateTime",       "Height",           "Width",          "Orientation",
                        "IsColor",        "Process",          "FlashUsed",      "FocalLength",
                        "ExposureTime",   "ApertureFNumber",  "Distance",       "CCDWidth",
                        "ExposureBias",   "LightSource",      "MeteringMode",   "ExposureProgram",
                        "ISOEquivalent",  "CompressionLevel", "FocalPlaneXRes", "FocalPlaneYRes",
                        "FocalPlaneUnit", "XResolution",      "YResolution",    "ResolutionUnit",
                        "Brightness",     "Comments",         "IsExif",         "FileSize",
                        "FileName",       "FileDate"}));
    EXPECT_EQ(photo["path"], nikon);
    EXPECT_EQ(photo["CameraMake"], "NIKON CORPORATION");
    EXPECT_EQ(photo["Width"], 100);
    EXPECT_EQ(photo["Height"], 66);
    EXPECT_EQ(photo["IsExif"], 1);
    EXPECT_EQ(photo["ExposureTime"], 0.005); // the float's shortest form, not 0.004999...
    EXPECT_EQ(photo["ExposureBias"], -1.0);
    EXPECT_EQ(photo["ISOEquivalent"], 200);
    EXPECT_EQ(photo["Comments"], "comment in GIMP 2.4.5");
    EXPECT_EQ(photo["FileName"], "Nikon_D70.jpg");
    EXPECT_EQ(photo["FileSize"], 14.034);

    const Json& plain = lines[1];
    EXPECT_EQ(plain["path"], bmp);
    EXPECT_EQ(plain["IsExif"], 0);
    EXPECT_EQ(plain["Width"], 7);
    EXPECT_EQ(plain["Height"], 5);
    EXPECT_EQ(plain["CameraMake"], "");
}

TEST_F(InfoCommandTest, CommentThatIsNotUtf8StillGivesAJsonLine) {
    // The pieces are built with explicit lengths because they hold NUL bytes that would end a
    // plain C string. The literal is split after "\x06" so the hex escape does not swallow the
    // letters that follow; the first piece is 10 bytes.
    std::string jpeg = std::string("\xFF\xD8\xFF\xFE\x00\x06"
                                   "caf\xE9",
                                   10) +
                       std::string("\xFF\xC0\x00\x0B\x08\x00\x02\x00\x03\x01\x01\x11\x00", 13) +
                       std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    RunResult run = Info({"--json", Write("latin1.jpg", jpeg)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<Json> lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(lines[0].is_object()) << run.out;
    EXPECT_EQ(lines[0]["Comments"], "caf\xEF\xBF\xBD"); // U+FFFD for the stray byte
    EXPECT_EQ(lines[0]["Width"], 3);
}

TEST_F(InfoCommandTest, TableNamesEveryFieldForEachFile) {
    if (!fs::exists(kPhotos / "Canon_40D.jpg")) GTEST_SKIP() << "no corpus photos in " << kPhotos;
    std::string canon = (kPhotos / "Canon_40D.jpg").string();
    std::string pentax = (kPhotos / "Pentax_K10D.jpg").string();
    RunResult run = Info({canon, pentax});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Each file's path appears on a line of its own, followed by indented name and value rows
    // padded to one column.
    EXPECT_NE(run.out.find(canon + "\n"), std::string::npos);
    EXPECT_NE(run.out.find(pentax + "\n"), std::string::npos);
    EXPECT_NE(run.out.find("  CameraModel       Canon EOS 40D\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  ExposureTime      0.00625\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  FileDate          "), std::string::npos);
}

// With no file named, the exit code is 2 and stdout stays empty.
TEST_F(InfoCommandTest, NoFileIsAUsageError) {
    RunResult run = Info({});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
}

} // namespace
