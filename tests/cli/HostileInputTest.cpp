// kestor-cli against hostile but realistic input: pipes and device links named
// like pictures, in a source folder, in a project file and given to `info`;
// files that are no picture at all; titles and folders that are not UTF-8;
// project files that cannot be read. Every command that could block runs
// under `timeout` with a generous bound, and the test checks that it ended by
// itself (exit 124 is timeout's).

#include "album/AlbumHistory.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestPictures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

constexpr int kTimedOut = 124; // what timeout(1) returns when the bound was hit

class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = FreshTestFolder("hostile");
        fs::create_directories(base_ / "config");
        fs::create_directories(base_ / "home");
        fs::create_directories(Source());
        WriteTitleTemplate();
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path Source() const { return base_ / "src"; }
    fs::path Out() const { return base_ / "out"; }
    fs::path Templates() const { return base_ / "templates"; }

    // A template of our own: the index page shows the album title, each photo
    // page a word, and the EXIF reader runs for every photo.
    void WriteTitleTemplate() {
        fs::create_directories(Templates() / "title");
        std::ofstream(Templates() / "title" / "index.htt")
            << "<KES_SCRIPT>printdoc('[' + Kesobj.Title + ']')</KES_SCRIPT>";
        std::ofstream(Templates() / "title" / "main.htt") << "photo";
        std::ofstream(Templates() / "title" / "tempcfg.dat")
            << "[template_Config]\nRowItems=3\nColumnItems=4\nExifInfo=1\n";
    }

    void Photo(const std::string& name) {
        ASSERT_TRUE(WriteTestPicture((Source() / name).string(), 40, 30));
    }
    void Pipe(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }

    // The command under a time bound, with this test's own configuration.
    std::string Cli(const std::string& arguments) const {
        return "env KESTOR_CONFIG_DIR=" + ShellQuoted(base_ / "config") +
               " HOME=" + ShellQuoted(base_ / "home") + " timeout 120 " + KESTOR_CLI + " " +
               arguments;
    }
    CommandResult Generate(const std::string& arguments) {
        return RunCommandWithErrors(Cli("generate --template-root " + ShellQuoted(Templates()) +
                                        " --template title --no-style --out " + ShellQuoted(Out()) +
                                        " --no-history " + arguments));
    }

    fs::path base_;
};

// ---- pipes and device links are skipped, and the run ends by itself ---------

TEST_F(HostileInputTest, GenerateSkipsAPipeAndADeviceLinkInTheSourceFolder) {
    Photo("a.jpg");
    Photo("b.jpg");
    Pipe(Source() / "x.jpg");
    fs::create_symlink("/dev/zero", Source() / "zero.jpg");

    CommandResult run = Generate("--source " + ShellQuoted(Source()));
    ASSERT_NE(run.status, kTimedOut) << "generate blocked on the pipe or the device";
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("2 photo(s) could not be read and were left out"), std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::exists(Out() / "main" / "a.jpg"));
    EXPECT_FALSE(fs::exists(Out() / "main" / "x.jpg"));
}

TEST_F(HostileInputTest, GenerateSkipsAPipeAndADeviceNamedInAProjectFile) {
    Photo("a.jpg");
    Pipe(Source() / "x.jpg");
    fs::path project = base_ / "album.kpj";
    std::ofstream(project) << "<?xml version=\"1.0\"?>\n<kestor><kestorroot><folder name=\"Trip\">"
                           << "<file name=\"" << (Source() / "a.jpg").string() << "\" label=\"a\"/>"
                           << "<file name=\"" << (Source() / "x.jpg").string() << "\" label=\"x\"/>"
                           << "<file name=\"/dev/zero\" label=\"zero\"/>"
                           << "</folder></kestorroot></kestor>\n";

    CommandResult run = Generate("--project " + ShellQuoted(project));
    ASSERT_NE(run.status, kTimedOut) << "generate blocked on the pipe or the device";
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("2 photo(s) could not be read and were left out"), std::string::npos)
        << run.output;
}

// A pipe where a page goes in the output folder (left there between two runs)
// or in the template's place: opening it would wait for a writer for ever.
// The page cannot be written or the template read, and the run says so.
TEST_F(HostileInputTest, GenerateEndsWhenAPipeStandsWhereAPageGoes) {
    Photo("a.jpg");
    ASSERT_EQ(Generate("--source " + ShellQuoted(Source())).status, 0);
    fs::remove(Out() / "index.htm");
    Pipe(Out() / "index.htm");

    CommandResult run = Generate("--source " + ShellQuoted(Source()));
    ASSERT_NE(run.status, kTimedOut) << "generate blocked on the pipe";
    EXPECT_NE(run.status, 0) << run.output;
}

TEST_F(HostileInputTest, GenerateEndsWhenATemplatePageIsAPipe) {
    Photo("a.jpg");
    // No frame page: the album is written without frames.
    Pipe(Templates() / "title" / "frame.htt");
    CommandResult framed = Generate("--source " + ShellQuoted(Source()));
    ASSERT_NE(framed.status, kTimedOut) << "generate blocked on the frame page";
    EXPECT_EQ(framed.status, 0) << framed.output;
    EXPECT_TRUE(fs::exists(Out() / "main" / "a.htm"));

    fs::remove(Templates() / "title" / "main.htt");
    Pipe(Templates() / "title" / "main.htt");
    CommandResult run = Generate("--source " + ShellQuoted(Source()));
    ASSERT_NE(run.status, kTimedOut) << "generate blocked on the photo page's template";
    EXPECT_NE(run.status, 0) << run.output;
}

// ---- info: what is not a picture says so and fails ---------------------------

struct NotAPictureCase {
    const char* name;
    void (*make)(const fs::path& path);
};

void PrintTo(const NotAPictureCase& c, std::ostream* os) {
    *os << c.name;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string RandomBytes(size_t count) {
    std::mt19937 generator(11); // fixed: the same bytes every run
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes += static_cast<char>(generator() & 0xFF);
    return bytes;
}

const NotAPictureCase kNotAPictureCases[] = {
    {"Pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    {"LinkToDevZero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    {"ZeroBytes", [](const fs::path& p) { WriteBytes(p, ""); }},
    {"Text", [](const fs::path& p) { WriteBytes(p, "A shopping list.\nMilk\nBread\n"); }},
    {"RandomBytes", [](const fs::path& p) { WriteBytes(p, RandomBytes(4096)); }},
};

class InfoNotAPictureTest : public HostileInputTest,
                            public ::testing::WithParamInterface<NotAPictureCase> {};

TEST_P(InfoNotAPictureTest, SaysTheFileIsNotAPictureAndExitsOne) {
    fs::path file = Source() / "photo.jpg";
    GetParam().make(file);
    CommandResult run = RunCommand("timeout 120 " + std::string(KESTOR_CLI) + " info --json " +
                                   ShellQuoted(file) + " 2>&1 >/dev/null");
    ASSERT_NE(run.status, kTimedOut) << "info blocked";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "kestor-cli info: " + file.string() + " is not a picture\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, InfoNotAPictureTest, ::testing::ValuesIn(kNotAPictureCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- text that is not UTF-8 ----------------------------------------------------

std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(nlohmann::json::parse(line, nullptr, false));
    return lines;
}

TEST_F(HostileInputTest, HistoryJsonShowsTitlesAndFoldersThatAreNotUtf8) {
    AlbumHistory history((base_ / "config" / "whistory.dat").string());
    history.AddOrReplace(AlbumHistory::MakeRecord("Caf\xE9", "/tmp/out\xFF/", 3, 1700000000));
    ASSERT_TRUE(history.SaveHistory());

    CommandResult run = RunCommand(Cli("history --json") + " 2>/dev/null");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<nlohmann::json> lines = JsonLines(run.output);
    ASSERT_EQ(lines.size(), 1u) << run.output;
    ASSERT_TRUE(lines[0].is_object()) << run.output;
    EXPECT_EQ(lines[0]["title"], "Caf\xEF\xBF\xBD"); // U+FFFD for the Latin-1 byte
    EXPECT_EQ(lines[0]["outputFolder"], "/tmp/out\xEF\xBF\xBD/");
    EXPECT_EQ(lines[0]["pictureCount"], 3);
}

struct TitleCase {
    const char* charset;
    const char* shown; // the title as the page holds it
};

void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << c.charset;
}

const TitleCase kTitleCases[] = {
    {"utf-8", "[Caf\xEF\xBF\xBD]"},
    {"iso-8859-1", "[Caf&#65533;]"},
};

class TitleNotUtf8Test : public HostileInputTest,
                         public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleNotUtf8Test, PageShowsAReplacementCharacterInTheAlbumsCharacterSet) {
    Photo("a.jpg");
    CommandResult run =
        Generate("--source " + ShellQuoted(Source()) + " --title \"$(printf 'Caf\\351')\"" +
                 " --charset " + GetParam().charset);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFileBytes(Out() / "index.htm"), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Charsets, TitleNotUtf8Test, ::testing::ValuesIn(kTitleCases),
                         [](const auto& param) {
                             std::string name = param.param.charset;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// ---- why a project file could not be read ---------------------------------------

struct ProjectCase {
    const char* name;
    const char* xml;    // nullptr: the project file is a pipe
    const char* reason; // what the message must say
};

void PrintTo(const ProjectCase& c, std::ostream* os) {
    *os << c.name;
}

const ProjectCase kProjectCases[] = {
    {"BrokenXml", "<?xml version=\"1.0\"?>\n<kestor><kestorroot>\n  <folder name=\"a\"></file>",
     ": line 3, column 22: "},
    {"FolderLeadingOutside",
     "<kestor><kestorroot><folder name=\"Trip\"><folder name=\"..\"/></folder></kestorroot>"
     "</kestor>",
     ": in the folder \"Trip\", the folder name \"..\" is refused"},
    {"UnknownElement",
     "<kestor><kestorroot><folder name=\"Trip\"><Folder name=\"x\"/></folder></kestorroot>"
     "</kestor>",
     ": in the folder \"Trip\", the element <Folder> is not part of an album project"},
    {"NoAlbum", "<kestor/>", ": no <kestor/kestorroot/folder> element"},
    {"Pipe", nullptr, ": not a regular file"},
};

class ProjectReasonTest : public HostileInputTest,
                          public ::testing::WithParamInterface<ProjectCase> {};

TEST_P(ProjectReasonTest, GenerateSaysWhyTheProjectCannotBeRead) {
    fs::path project = base_ / "album.kpj";
    if (GetParam().xml)
        WriteBytes(project, GetParam().xml);
    else
        Pipe(project);
    CommandResult run = Generate("--project " + ShellQuoted(project));
    ASSERT_NE(run.status, kTimedOut) << "generate blocked on the project file";
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(
        run.output.find("cannot read the album project " + project.string() + GetParam().reason),
        std::string::npos)
        << run.output;
}

INSTANTIATE_TEST_SUITE_P(Files, ProjectReasonTest, ::testing::ValuesIn(kProjectCases),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
