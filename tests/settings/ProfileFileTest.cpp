/*
 * Checks ProfileFile, a private-profile text reader and writer, and two readers built on it:
 * SettingsProfile for the "[Settings]" section, and the template descriptor read from
 * "tempcfg.dat". Each test writes its files into a fresh folder in binary mode, so CRLF endings
 * and a byte-order mark reach the parser exactly as given. The tests then compare the values read
 * back, or the exact file text after a save.
 */
#include "settings/ProfileFile.h"
#include "settings/SettingsProfile.h"
#include "settings/TemplateDescriptor.h"

#include "platform/AtomicFile.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

class ProfileFileTest : public ::testing::Test {
protected:
    // The fresh folder is removed and made again, so each test starts with no files.
    void SetUp() override {
        dir_ = FreshTestFolder("profile");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (dir_ / name).string();
        // Binary mode keeps "\r\n" exactly as written.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string Read(const std::string& path) {
        std::string text;
        ReadWholeFile(path, text);
        return text;
    }

    fs::path dir_;
};

} // namespace

// A leading byte-order mark and the comment line are skipped, and "[ Main ]" is trimmed before it
// is matched. A value wrapped in matching double or single quotes loses them but keeps its inner
// spaces, an unmatched quote stays, and only the first "=" splits the key from the value.
TEST_F(ProfileFileTest, ReadsTheWayThePrivateProfileReaderDoes) {
    ProfileFile file(Write("a.ini", "\xEF\xBB\xBF; comment\r\n"
                                    "[ Main ]\r\n"
                                    "  Name  =  spaced value  \r\n"
                                    "Quoted=\"  kept  \"\r\n"
                                    "Single='x'\r\n"
                                    "Half=\"open\r\n"
                                    "Equals=a=b\r\n"
                                    "Name=second\r\n"
                                    "[other]\r\n"
                                    "name=elsewhere\r\n"
                                    "[MAIN]\r\n"
                                    "Late=ignored\r\n"));
    struct Case {
        const char* section;
        const char* key;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"main", "NAME", "spaced value"}, // first key wins, names case-insensitive
        {"Main", "Quoted", "  kept  "},
        {"Main", "Single", "x"},
        {"Main", "Half", "\"open"},
        {"Main", "Equals", "a=b"},
        {"Other", "Name", "elsewhere"},
        {"Main", "Late", "fallback"}, // a repeated section is not read
        {"Missing", "Name", "fallback"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(file.GetString(c.section, c.key, "fallback"), c.value);
    }
}

// GetInt takes an optional sign and the leading digits: "12px" gives 12 and "abc" gives 0, while
// an empty or missing value gives the default 99. Numbers out of range clamp to INT_MAX and
// INT_MIN, and the section "s" finds "[S]".
TEST_F(ProfileFileTest, NumbersTakeTheLeadingDigits) {
    ProfileFile file(Write("n.ini", "[S]\nplain=42\nneg=-7\nplus=+5\ntrail=12px\ntext=abc\n"
                                    "empty=\nhuge=99999999999\nsmall=-99999999999\n"));
    struct Case {
        const char* key;
        int value;
    };
    const std::vector<Case> cases = {{"plain", 42},   {"neg", -7},       {"plus", 5},
                                     {"trail", 12},   {"text", 0},       {"empty", 99},
                                     {"missing", 99}, {"huge", INT_MAX}, {"small", INT_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(file.GetInt("s", c.key, 99), c.value) << c.key;
}

// Changes stay in memory until Save rewrites the file, and the comment, the blank line and the
// other section survive. The replaced key line takes the spelling given to SetInt ("a=5"). A new
// key goes after the last key of its section, before the blank line, and a new section goes at the
// end after a blank line.
TEST_F(ProfileFileTest, WritingKeepsTheRestOfTheFile) {
    std::string path =
        Write("w.ini", "; keep me\n[Settings]\nA=1\n\n[Recent File List]\nFile1=/x.kpj\n");
    ProfileFile file(path);
    EXPECT_TRUE(file.SetInt("settings", "a", 5));        // in place, original spelling kept
    EXPECT_TRUE(file.SetString("Settings", "B", "two")); // appended to its section
    EXPECT_TRUE(file.SetString("New", "C", "3"));        // new section at the end
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(Read(path), "; keep me\n[Settings]\na=5\nB=two\n\n[Recent File List]\nFile1=/x.kpj\n"
                          "\n[New]\nC=3\n");
    ProfileFile reread(path);
    EXPECT_EQ(reread.GetInt("SETTINGS", "A", 0), 5);
    EXPECT_EQ(reread.GetString("new", "c"), "3");
}

// A value with line breaks, a key with "=", a section with "]" and empty or blank names are all
// refused, so no set can create another section or key. The two reads confirm that nothing was
// stored.
TEST_F(ProfileFileTest, RefusesWhatCannotBeStoredInOneLine) {
    ProfileFile file((dir_ / "r.ini").string());
    EXPECT_FALSE(file.SetString("S", "K", "line\n[Injected]\nX=1"));
    EXPECT_FALSE(file.SetString("S", "K=V", "x"));
    EXPECT_FALSE(file.SetString("S]", "K", "x"));
    EXPECT_FALSE(file.SetString("", "K", "x"));
    EXPECT_FALSE(file.SetString("S", " ", "x"));
    EXPECT_EQ(file.GetString("Injected", "X", "none"), "none");
    EXPECT_EQ(file.GetString("S", "K", "none"), "none");
}

// With no file, every getter gives its default: 3 retries, a delay of 10, and 0 or empty for the
// rest.
TEST_F(ProfileFileTest, SettingsSectionDefaultsAndLastSelectedSite) {
    std::string path = (dir_ / "config" / "Kestor.ini").string();
    SettingsProfile empty(path);
    EXPECT_EQ(empty.LastSelectedSite(), 0);
    EXPECT_EQ(empty.DefaultUsePASVMode(), 0);
    EXPECT_EQ(empty.DefaultRetries(), 3);
    EXPECT_EQ(empty.DefaultRetryDelay(), 10);
    EXPECT_EQ(empty.EmailAddress(), "");
    EXPECT_EQ(empty.DefaultLocalPath(), "");

    ASSERT_TRUE(empty.SetLastSelectedSite(4)); // creates the folder
    // The first write leaves a file holding just the one section and key.
    EXPECT_EQ(Read(path), "[Settings]\nLastSelectedSite=4\n");

    std::ofstream(path, std::ios::app)
        << "defaultusepasvmode=1\nDefaultRetries=5\nDefaultRetryDelay=30\n"
           "EmailAddress= me@kestor.example \nDefaultLocalPath=/home/me/www\n";
    // Keys match ignoring case, as "defaultusepasvmode" shows, and values are trimmed.
    SettingsProfile set(path);
    EXPECT_EQ(set.LastSelectedSite(), 4);
    EXPECT_EQ(set.DefaultUsePASVMode(), 1);
    EXPECT_EQ(set.DefaultRetries(), 5);
    EXPECT_EQ(set.DefaultRetryDelay(), 30);
    EXPECT_EQ(set.EmailAddress(), "me@kestor.example");
    EXPECT_EQ(set.DefaultLocalPath(), "/home/me/www");

    // A write through the older object keeps what was added since.
    ASSERT_TRUE(empty.SetLastSelectedSite(2));
    // Reading afresh shows that the older object's write kept the lines added since it was made.
    SettingsProfile after(path);
    EXPECT_EQ(after.LastSelectedSite(), 2);
    EXPECT_EQ(after.DefaultRetries(), 5);
}

// A missing descriptor gives 255 rows and columns, and a stored row count of 0 reads as 3.
// ApplyTemplateDescriptor copies rows and columns into a template that is not yet configured. A
// configured template keeps its own 6 but still receives DefaultRowItems 3 and the folder name.
TEST_F(ProfileFileTest, TemplateDescriptorDefaultsAndZeroCounts) {
    TemplateDescriptor missing = ReadTemplateDescriptor((dir_ / "none").string());
    EXPECT_EQ(missing.RowItems, 255);
    EXPECT_EQ(missing.ColumnItems, 255);
    EXPECT_EQ(missing.ExifInfo, 0);
    EXPECT_EQ(missing.FolderName, "");
    EXPECT_EQ(missing.MainImgWidth, 0);

    fs::create_directories(dir_ / "Classic");
    Write("Classic/tempcfg.dat", "[template_Config]\nRowItems=0\nColumnItems=4\nExifInfo=1\n"
                                 "FolderName=folder3.gif\nThumbFilter=2\nMainImgWidth=800\n"
                                 "ThumbImgWidth=120\n");
    // The folder is passed with a trailing "/", and the reader finds "tempcfg.dat" inside it.
    TemplateDescriptor read = ReadTemplateDescriptor((dir_ / "Classic").string() + "/");
    EXPECT_EQ(read.RowItems, 3);
    EXPECT_EQ(read.ColumnItems, 4);
    EXPECT_EQ(read.ExifInfo, 1);
    EXPECT_EQ(read.FolderName, "folder3.gif");
    EXPECT_EQ(read.ThumbFilter, 2);
    EXPECT_EQ(read.MainImgWidth, 800);
    EXPECT_EQ(read.ThumbImgWidth, 120);

    TemplateInfo fresh, configured;
    configured.Configured = 1;
    configured.RowItems = configured.ColumnItems = 6;
    ApplyTemplateDescriptor(read, fresh);
    ApplyTemplateDescriptor(read, configured);
    EXPECT_EQ(fresh.RowItems, 3);
    EXPECT_EQ(fresh.ColumnItems, 4);
    EXPECT_EQ(configured.RowItems, 6);
    EXPECT_EQ(configured.DefaultRowItems, 3);
    EXPECT_EQ(configured.FolderName, "folder3.gif");
}
