/*
 * Checks how LoadConfig reads the template catalogue "kescfg.dat" from the program folder and then
 * the binary state "wstate.dat" from the config folder, and how SaveConfig writes that state back.
 * StateBytes builds the expected state independently of the writer, so saved output can be
 * compared byte for byte and damaged records can be made exactly. Each test starts from a fresh
 * root that holds only the program folder, so the first save must create the config folder itself.
 * A saved state takes effect only when the catalogue loads and the record's template name matches
 * the catalogue entry at the saved index.
 */
#include "settings/ConfigStore.h"

#include "platform/AtomicFile.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

// "wstate.dat" built by hand from its layout, independent of the writer.
class StateBytes {
public:
    // The header is 16 id bytes, 4 further bytes and 120 zero bytes, 140 in all. The long-title
    // test counts its offset from 140, and byte 100 falls inside the zero run.
    StateBytes& Header() {
        const unsigned char id[16] = {0x82, 0x6B, 0xE8, 0xDE, 0xEE, 0x7F, 0x0B, 0x4B,
                                      0x86, 0xB1, 0xBB, 0x74, 0xAD, 0x7C, 0xCE, 0xF8};
        bytes_.append(reinterpret_cast<const char*>(id), 16);
        bytes_ += std::string("\x00\x00\x10\x00", 4);
        bytes_ += std::string(120, '\0');
        return *this;
    }
    // Four bytes, lowest first. The unsigned cast turns -1 into four 0xFF bytes.
    StateBytes& Int(int32_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            bytes_ += static_cast<char>((u >> (8 * i)) & 0xFF);
        return *this;
    }
    // One length byte, then the text with no terminator. The long-title test shows that a 0xFF
    // first byte starts the long form, so a one-byte length cannot be 255.
    StateBytes& Str(const std::string& s) { // texts below 255 bytes
        bytes_ += static_cast<char>(s.size());
        bytes_ += s;
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// The record of a state saved with "Gamma", the third template, current.
StateBytes FullState() {
    StateBytes s;
    // The fields follow the order the save test sets them: index, template name, style, title,
    // quality, wizard flag, thumbnail and main sizes, the current template's rows and columns,
    // location and sub-folder flag, then the five properties.
    s.Header().Int(2).Str("Gamma").Str("blue").Str("Summer 2024").Int(90).Int(0);
    s.Int(160).Int(160).Int(800).Int(800).Int(4).Int(5).Str("/srv/albums").Int(0);
    s.Str("utf-8").Str("(c) me").Str("start").Str("https://me.example/").Str("0");
    return s;
}

class ConfigStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder FreshTestFolder returns is removed again, so the config folder starts absent.
        // Only the program folder, where the catalogue goes, is made.
        root_ = FreshTestFolder("configstore");
        fs::remove_all(root_);
        fs::create_directories(root_ / "program");
        // Both folders end in "/", and StatePath relies on that when it appends the file name.
        locations_ = {(root_ / "program").string() + "/", (root_ / "config").string() + "/"};
    }
    void TearDown() override { fs::remove_all(root_); }

    void WriteCatalogue(const std::string& text) {
        std::ofstream(root_ / "program" / "kescfg.dat") << text;
    }
    void WriteState(const std::string& bytes) {
        // A failed ASSERT in this helper returns only from WriteState; the calling test carries
        // on.
        ASSERT_TRUE(WriteFileAtomically(StatePath(), bytes));
    }
    std::string StatePath() const { return locations_.ConfigFolder + "wstate.dat"; }
    std::string ReadState() const {
        std::string bytes;
        ReadWholeFile(StatePath(), bytes);
        return bytes;
    }

    // Three entries with an absolute path. FullState's "Gamma" at index 2 matches the third.
    static std::string ThreeTemplates() {
        return "[Kestor_Config]\ntemplate_path=/opt/tpl\ntemplate1=Alpha\ntemplate2=Beta\n"
               "template3=Gamma\n";
    }

    // The default location depends on HOME at run time, so an unset HOME gives "/My_Album". Every
    // template loaded must also be unconfigured with zero rows.
    static void ExpectDefaultSettings(const CKesConfig& config) {
        const char* home = std::getenv("HOME");
        EXPECT_EQ(config.TemplateIndex, 0);
        EXPECT_EQ(config.Location, std::string(home ? home : "") + "/My_Album");
        EXPECT_EQ(config.AlbumTitle, "My Album");
        EXPECT_EQ(config.StyleName, "");
        EXPECT_EQ(config.ImageQuality, 75);
        EXPECT_EQ(config.ShowWizard, 1);
        EXPECT_EQ(config.AddSubFolder, 1);
        EXPECT_EQ(config.MainImgWidth, 0);
        EXPECT_EQ(config.Properties, (std::map<std::string, std::string>{
                                         {"CharSet", "utf-8"},
                                         {"WaterMark", "<click here to add WaterMark>"},
                                         {"URL1Name", "home"},
                                         {"URL1Value", DefaultHomeUrl},
                                         {"ShowGenerator", "1"}}));
        for (const TemplateInfo& info : config.Templates) {
            EXPECT_EQ(info.Configured, 0);
            EXPECT_EQ(info.RowItems, 0);
        }
    }

    fs::path root_;
    ConfigLocations locations_;
};

} // namespace

// Each catalogue lacks template_path, template1 or both. LoadConfig then fails, empties Templates
// and keeps the defaults, even though a valid state file is present.
TEST_F(ConfigStoreTest, WithoutCatalogueTheDefaultsStayAndStateIsNotRead) {
    WriteState(FullState().Bytes());
    for (const char* catalogue :
         {"", "[Kestor_Config]\ntemplate1=Alpha\n", "[Kestor_Config]\ntemplate_path=/t\n",
          "[Kestor_Config]\ntemplate_path=/t\ntemplate2=Beta\n"}) {
        SCOPED_TRACE(catalogue);
        WriteCatalogue(catalogue);
        CKesConfig config;
        config.Templates.push_back({}); // a reused object starts over
        EXPECT_FALSE(LoadConfig(config, locations_));
        EXPECT_TRUE(config.Templates.empty());
        ExpectDefaultSettings(config);
    }
}

// A template path starting with ".\" or "./" is resolved against the program folder, and every
// path ends with exactly one "/". The list stops at the first missing number or empty value, so
// template4 after a gap and template3 after an empty template2 are never read. The last case mixes
// a comment line, CRLF endings, a lowercase section name and padding.
TEST_F(ConfigStoreTest, CatalogueRules) {
    const std::string program = locations_.ProgramFolder;
    struct Case {
        const char* name;
        std::string catalogue;
        std::string templatePath;
        std::vector<std::string> templates;
    };
    const std::vector<Case> cases = {
        {"dot-backslash prefix",
         "[Kestor_Config]\ntemplate_path=.\\template\ntemplate1=A\n",
         program + "template/",
         {"A"}},
        {"dot-slash prefix",
         "[Kestor_Config]\ntemplate_path=./template/\ntemplate1=A\n",
         program + "template/",
         {"A"}},
        {"absolute, separator appended",
         "[Kestor_Config]\ntemplate_path=/opt/tpl\ntemplate1=A\n",
         "/opt/tpl/",
         {"A"}},
        {"gap ends the list",
         "[Kestor_Config]\ntemplate_path=/t/\ntemplate1=A\ntemplate2=B\ntemplate4=D\n",
         "/t/",
         {"A", "B"}},
        {"empty value ends the list",
         "[Kestor_Config]\ntemplate_path=/t/\ntemplate1=A\ntemplate2=\ntemplate3=C\n",
         "/t/",
         {"A"}},
        {"names case-insensitive, values trimmed",
         "; shipped catalogue\r\n[kestor_config]\r\n  TEMPLATE_PATH =  /t  \r\nTemplate1 = Classic "
         "Blue \r\n",
         "/t/",
         {"Classic Blue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteCatalogue(c.catalogue);
        CKesConfig config;
        ASSERT_TRUE(LoadConfig(config, locations_));
        EXPECT_EQ(config.TemplatePath, c.templatePath);
        std::vector<std::string> names;
        for (const TemplateInfo& info : config.Templates)
            names.push_back(info.Name);
        EXPECT_EQ(names, c.templates);
    }
}

// Fields the record does not hold are set here too: Templates[0].RowItems and OutputFolder must
// leave no trace, because the bytes must equal FullState exactly. Only the current template's rows
// and columns are written.
TEST_F(ConfigStoreTest, StateFileIsWrittenByteForByte) {
    WriteCatalogue(ThreeTemplates());
    CKesConfig config;
    ASSERT_TRUE(LoadConfig(config, locations_));
    config.TemplateIndex = 2;
    config.StyleName = "blue";
    config.AlbumTitle = "Summer 2024";
    config.ImageQuality = 90;
    config.ShowWizard = 0;
    config.ThumbImgWidth = config.ThumbImgHeight = 160;
    config.MainImgWidth = config.MainImgHeight = 800;
    config.Templates[2].RowItems = 4;
    config.Templates[2].ColumnItems = 5;
    config.Templates[0].RowItems = 9; // other templates are not saved
    config.Location = "/srv/albums";
    config.AddSubFolder = 0;
    config.OutputFolder = "/not/saved/";
    config.Properties["WaterMark"] = "(c) me";
    config.Properties["URL1Name"] = "start";
    config.Properties["URL1Value"] = "https://me.example/";
    config.Properties["ShowGenerator"] = "0";

    ASSERT_TRUE(SaveConfig(config, locations_)); // creates the config folder
    EXPECT_EQ(ReadState(), FullState().Bytes());
}

// After loading, only the current template (index 2) is marked Configured and given the saved rows
// and columns, while index 0 keeps zeros. A Properties size of 5 shows that the state replaces
// values without adding keys.
TEST_F(ConfigStoreTest, SavedStateIsRestoredForTheCurrentTemplateOnly) {
    WriteCatalogue(ThreeTemplates());
    WriteState(FullState().Bytes());
    CKesConfig config;
    ASSERT_TRUE(LoadConfig(config, locations_));
    EXPECT_EQ(config.TemplateIndex, 2);
    EXPECT_EQ(config.StyleName, "blue");
    EXPECT_EQ(config.AlbumTitle, "Summer 2024");
    EXPECT_EQ(config.ImageQuality, 90);
    EXPECT_EQ(config.ShowWizard, 0);
    EXPECT_EQ(config.ThumbImgWidth, 160);
    EXPECT_EQ(config.MainImgHeight, 800);
    EXPECT_EQ(config.Location, "/srv/albums");
    EXPECT_EQ(config.AddSubFolder, 0);
    EXPECT_EQ(config.Properties.at("WaterMark"), "(c) me");
    EXPECT_EQ(config.Properties.at("ShowGenerator"), "0");
    EXPECT_EQ(config.Properties.size(), 5u);
    EXPECT_EQ(config.Templates[2].RowItems, 4);
    EXPECT_EQ(config.Templates[2].ColumnItems, 5);
    EXPECT_EQ(config.Templates[2].Configured, 1);
    EXPECT_EQ(config.Templates[0].RowItems, 0);
    EXPECT_EQ(config.Templates[0].Configured, 0);

    // And written back unchanged.
    ASSERT_TRUE(SaveConfig(config, locations_));
    // Saving without changes reproduces the same bytes, so load and save agree on every field.
    EXPECT_EQ(ReadState(), FullState().Bytes());
}

// LoadConfig still returns true here because the catalogue is fine. The whole state is dropped
// when its name differs from the catalogue entry, even only in case, when its index lies outside 0
// to 2, when the record ends before the name, when it is 139 bytes, one short of the header, or
// when any header byte differs.
TEST_F(ConfigStoreTest, StateThatDoesNotFitTheCatalogueKeepsTheDefaults) {
    struct Case {
        const char* name;
        std::string catalogue;
        std::string state;
    };
    std::string header = StateBytes().Header().Bytes();
    std::string damagedHeader = FullState().Bytes();
    // Byte 100 lies in the header's 120-byte zero run, bytes 20 to 139.
    damagedHeader[100] = '\x01';
    const std::vector<Case> cases = {
        {"third entry names another template",
         "[Kestor_Config]\ntemplate_path=/t\ntemplate1=Alpha\ntemplate2=Beta\ntemplate3=Delta\n",
         FullState().Bytes()},
        {"name differs in case",
         "[Kestor_Config]\ntemplate_path=/t\ntemplate1=Alpha\ntemplate2=Beta\ntemplate3=gamma\n",
         FullState().Bytes()},
        {"index -1", ThreeTemplates(), StateBytes().Header().Int(-1).Str("Gamma").Str("x").Bytes()},
        {"index past the end", ThreeTemplates(),
         StateBytes().Header().Int(3).Str("Gamma").Str("x").Bytes()},
        {"header only", ThreeTemplates(), header},
        {"header and index only", ThreeTemplates(), StateBytes().Header().Int(2).Bytes()},
        {"shorter than the header", ThreeTemplates(), header.substr(0, 139)},
        {"a zero byte of the header changed", ThreeTemplates(), damagedHeader},
        {"empty file", ThreeTemplates(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteCatalogue(c.catalogue);
        WriteState(c.state);
        CKesConfig config;
        EXPECT_TRUE(LoadConfig(config, locations_));
        ExpectDefaultSettings(config);
    }
}

// A record cut after its title keeps the index, style and title. Quality and every later field
// stay at their defaults, and the template is not marked Configured.
TEST_F(ConfigStoreTest, DamagedRecordKeepsWhatWasRead) {
    WriteCatalogue(ThreeTemplates());
    // Cut inside ImageQuality: index, name, style and title are whole.
    StateBytes cut;
    cut.Header().Int(1).Str("Beta").Str("red").Str("Kept title");
    // Two of ImageQuality's four bytes, too few for the int to be read.
    WriteState(cut.Bytes() + std::string("\x5A\x00", 2));
    CKesConfig config;
    ASSERT_TRUE(LoadConfig(config, locations_));
    EXPECT_EQ(config.TemplateIndex, 1);
    EXPECT_EQ(config.StyleName, "red");
    EXPECT_EQ(config.AlbumTitle, "Kept title");
    EXPECT_EQ(config.ImageQuality, 75);
    EXPECT_EQ(config.Properties.at("CharSet"), "utf-8");
    EXPECT_EQ(config.Templates[1].Configured, 0);

    // A text whose length runs past the end of the file stops the read there.
    StateBytes badLength;
    badLength.Header().Int(0).Str("Alpha").Str("green");
    WriteState(badLength.Bytes() + std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7) + "abc");
    // The same object is loaded again. The title read before goes back to "My Album" because
    // loading starts from the defaults, the oversized length stops the read at the title, and the
    // style read before it is kept.
    ASSERT_TRUE(LoadConfig(config, locations_));
    EXPECT_EQ(config.StyleName, "green");
    EXPECT_EQ(config.AlbumTitle, "My Album");
}

TEST_F(ConfigStoreTest, LongTitleUsesTheSixteenBitPrefix) {
    WriteCatalogue(ThreeTemplates());
    CKesConfig config;
    ASSERT_TRUE(LoadConfig(config, locations_));
    config.AlbumTitle = std::string(300, 'T');
    ASSERT_TRUE(SaveConfig(config, locations_));
    std::string state = ReadState();
    // header, index, "Alpha" (1 + 5), empty style (1), then the title
    const size_t titleAt = 140 + 4 + 6 + 1;
    ASSERT_GT(state.size(), titleAt + 303);
    // A 300-byte title does not fit the one-byte length, so it is written as a 0xFF byte followed
    // by 300 as two bytes, lowest first: 0x2C, then 0x01.
    EXPECT_EQ(state.substr(titleAt, 3), std::string("\xFF\x2C\x01", 3));
    EXPECT_EQ(state.substr(titleAt + 3, 300), config.AlbumTitle);

    // A fresh object shows the long form reads back whole.
    CKesConfig reloaded;
    ASSERT_TRUE(LoadConfig(reloaded, locations_));
    EXPECT_EQ(reloaded.AlbumTitle, config.AlbumTitle);
}

// SaveConfig fails and leaves the existing file as it was when TemplateIndex is -1 or 3, past the
// three templates, or when the config has no templates at all.
TEST_F(ConfigStoreTest, NoCurrentTemplateWritesNothing) {
    WriteCatalogue(ThreeTemplates());
    WriteState(FullState().Bytes());
    CKesConfig config;
    ASSERT_TRUE(LoadConfig(config, locations_));
    for (int32_t index : {-1, 3}) {
        config.TemplateIndex = index;
        EXPECT_FALSE(SaveConfig(config, locations_));
    }
    CKesConfig empty;
    SetConfigDefaults(empty);
    EXPECT_FALSE(SaveConfig(empty, locations_));
    EXPECT_EQ(ReadState(), FullState().Bytes());
}
