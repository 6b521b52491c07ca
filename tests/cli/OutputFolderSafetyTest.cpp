// kestor-cli generate and the folders it writes into: what --clean refuses to
// empty, the user's own pages that a run refuses to replace, one run at a time
// per output folder, sibling folders of one name, and Ctrl-C.

#include "album/AlbumProject.h"
#include "album/ProjectFile.h"
#include "platform/OutputFolderLock.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

// The path is put together as text, and the corpus file is not checked here; copy_file in Photo
// throws if it is absent.
std::string CorpusPhoto(const char* name) {
    return std::string(KESTOR_CORPUS_DIR) + "/photos/" + name;
}

class OutputFolderSafetyTest : public ::testing::Test {
protected:
    // Every test starts with src holding a.jpg and b.jpg, copied from two corpus photos.
    void SetUp() override {
        base_ = FreshTestFolder("outsafety");
        for (const char* folder : {"config", "home", "cache", "src"})
            fs::create_directories(base_ / folder);
        Photo("Canon_40D.jpg", "src/a.jpg");
        Photo("Nikon_D70.jpg", "src/b.jpg");
        // The test and the program it starts share the cache folder.
        ::setenv("XDG_CACHE_HOME", (base_ / "cache").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(base_); }

    // copy_file with default options throws if the destination already exists, so each relative
    // path may be used once per test.
    void Photo(const char* corpus, const std::string& relative) {
        fs::create_directories((base_ / relative).parent_path());
        fs::copy_file(CorpusPhoto(corpus), base_ / relative);
    }
    std::string Path(const std::string& relative) const { return (base_ / relative).string(); }

    // The command line of kestor-cli generate; `env` comes after the test's
    // own settings, so it may replace them.
    std::string Command(const std::string& arguments, const std::string& env = "") const {
        // KESTOR_CLI is pasted in by string-literal adjacency, so it must expand to a string
        // literal. A setting given in `env` comes later on the line and wins over the fixed ones.
        return "env KESTOR_CONFIG_DIR=" + ShellQuoted(Path("config")) +
               " HOME=" + ShellQuoted(Path("home")) +
               " XDG_CACHE_HOME=" + ShellQuoted(Path("cache")) + " " + env +
               " " KESTOR_CLI " generate " + arguments;
    }
    CommandResult Generate(const std::string& arguments, const std::string& env = "") const {
        return RunCommandWithErrors(Command(arguments, env));
    }
    // Without `stuck`, the index page is the plain text "index", which runs no script.
    void WriteTemplate(const std::string& folder, bool stuck = false) const {
        fs::create_directories(base_ / folder);
        // A stuck template's index page runs a script that never ends, which
        // nothing inside the engine interrupts.
        std::ofstream(base_ / folder / "index.htt")
            << (stuck ? "<KES_SCRIPT>while (true) {}</KES_SCRIPT>" : "index");
        std::ofstream(base_ / folder / "main.htt") << "photo";
        std::ofstream(base_ / folder / "tempcfg.dat")
            << "[template_Config]\nRowItems=3\nColumnItems=4\n";
    }

    fs::path base_;
};

// The output folder is the source folder and already holds a page the user wrote. The run must
// exit 2 before writing anything: the page keeps its bytes and no main folder appears.
TEST_F(OutputFolderSafetyTest, OutEqualToASourceFolderKeepsTheUsersOwnIndexPage) {
    std::ofstream(base_ / "src" / "index.htm") << "my own page";
    CommandResult run =
        Generate("--source " + ShellQuoted(Path("src")) + " --template classic --out " +
                 ShellQuoted(Path("src")) + " --no-history");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(Path("src") + "/index.htm, which no Kestor run wrote"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(ReadFileBytes(base_ / "src" / "index.htm"), "my own page");
    EXPECT_FALSE(fs::exists(base_ / "src" / "main"));
}

// Each case names a folder that --clean must refuse to empty, and a file in it that proves nothing
// was deleted.
struct CleanCase {
    const char* name;
    const char* out;      // inside the test's folder
    // An "@" in this text stands for the test's base folder and is replaced before the run.
    const char* env;      // more settings for the program
    const char* survivor; // a file inside `out` that must stay
    const char* message;
};

void PrintTo(const CleanCase& c, std::ostream* os) {
    *os << c.name;
}

class CleanRefusedTest : public OutputFolderSafetyTest,
                         public ::testing::WithParamInterface<CleanCase> {};

TEST_P(CleanRefusedTest, CleanIsRefusedAndNothingIsDeleted) {
    const CleanCase& c = GetParam();
    WriteTemplate("templates/count");
    fs::create_directories(base_ / "keep" / "config");
    fs::create_directories(base_ / "program");
    std::ofstream(base_ / "keep" / "config" / "whistory.dat") << "history";
    // An empty kescfg.dat is enough here; only its presence in the folder is used.
    std::ofstream(base_ / "program" / "kescfg.dat") << "";
    // A project file beside nothing but itself: its photos live in src.
    AlbumProject album;
    album.ImportFolder(Path("src") + "/", false);
    fs::create_directories(base_ / "project");
    ASSERT_TRUE(SaveProject(album, Path("project/album.kpj")));

    // Only the case named exactly "project file" passes a project; every other case reads the
    // photos from src.
    std::string photos = std::string(c.name) == std::string("project file")
                             ? "--project " + ShellQuoted(Path("project/album.kpj"))
                             : "--source " + ShellQuoted(Path("src"));
    std::string env = std::string(c.env);
    // Each "@" is replaced in turn; the search restarts from the front after each replacement.
    for (size_t at; (at = env.find("@")) != std::string::npos;)
        env.replace(at, 1, base_.string());
    CommandResult run = Generate(photos + " --template-root " + ShellQuoted(Path("templates")) +
                                     " --template count --no-style --no-history --clean --out " +
                                     ShellQuoted(Path(c.out)),
                                 env);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    // A refusal is only proof enough when its survivor file is still there.
    EXPECT_TRUE(fs::exists(base_ / c.out / c.survivor)) << c.survivor;
}

INSTANTIATE_TEST_SUITE_P(
    KestorsOwnFolders, CleanRefusedTest,
    ::testing::Values(
        CleanCase{"configuration folder", "keep", "KESTOR_CONFIG_DIR=@/keep/config",
                  "config/whistory.dat", "settings and album history"},
        CleanCase{"template root", "templates", "", "count/index.htt", "Kestor's templates"},
        CleanCase{"a template", "templates/count", "", "index.htt", "Kestor's templates"},
        CleanCase{"program folder", "program", "KESTOR_HOME=@/program", "kescfg.dat",
                  "a folder Kestor runs from"},
        CleanCase{"project file", "project", "", "album.kpj", "the album's project file"}),
    [](const auto& param) {
        // Test parameter names may hold only letters, digits and underscores, so spaces become
        // underscores, e.g. "program folder" becomes program_folder.
        std::string name = param.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// While otherRun exists the folder is held. A --clean run must then exit 2 and leave old.txt in
// place without writing index.htm. Once the block closes and otherRun is destroyed, the same
// command succeeds and --clean removes old.txt.
TEST_F(OutputFolderSafetyTest, AFolderAnotherRunHoldsIsNeitherCleanedNorWritten) {
    fs::create_directories(base_ / "out");
    std::ofstream(base_ / "out" / "old.txt") << "old";
    std::string arguments = "--source " + ShellQuoted(Path("src")) +
                            " --template classic --no-history --clean --out " +
                            ShellQuoted(Path("out"));
    {
        OutputFolderLock otherRun(Path("out") + "/");
        ASSERT_FALSE(otherRun.IsBusy());
        CommandResult run = Generate(arguments);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("Another Kestor run is writing into the output folder"),
                  std::string::npos)
            << run.output;
        EXPECT_TRUE(fs::exists(base_ / "out" / "old.txt"));
        EXPECT_FALSE(fs::exists(base_ / "out" / "index.htm"));
    }
    CommandResult run = Generate(arguments);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(fs::exists(base_ / "out" / "old.txt"));
}

// Only the folder's direct entries are listed, not those of its subfolders.
std::set<std::string> FileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

// Two --clean runs into one output folder start at once from sources of two and of three photos.
// Each run either succeeds or is turned away with exit 2 and the busy message. The thumbnails must
// then be exactly one source's set, never a mix.
TEST_F(OutputFolderSafetyTest, TwoCleanRunsStartedTogetherNeverMix) {
    Photo("Pentax_K10D.jpg", "other/c.jpg");
    Photo("Sony_HDR-HC3.jpg", "other/d.jpg");
    Photo("Olympus_C8080WZ.jpg", "other/e.jpg");
    // Each run becomes "(command >tag.log 2>&1; echo $? >tag.status) &", so its exit code and
    // output survive in files after the background subshell ends.
    auto run = [&](const char* source, const char* tag) {
        return "(" +
               Command("--source " + ShellQuoted(Path(source)) +
                       " --template classic --no-history --clean --out " +
                       ShellQuoted(Path("out"))) +
               " >" + ShellQuoted(Path(tag)) + ".log 2>&1; echo $? >" + ShellQuoted(Path(tag)) +
               ".status) &";
    };
    // The trailing `wait` keeps RunCommand from returning until both background runs have ended.
    RunCommand(run("src", "first") + " " + run("other", "second") + " wait");

    int succeeded = 0;
    for (const char* tag : {"first", "second"}) {
        std::string status = ReadFileBytes(base_ / (std::string(tag) + ".status"));
        std::string log = ReadFileBytes(base_ / (std::string(tag) + ".log"));
        // echo writes the code with a newline, so success reads as "0\n".
        if (status == "0\n") {
            ++succeeded;
            continue;
        }
        EXPECT_EQ(status, "2\n") << log;
        EXPECT_NE(log.find("Another Kestor run is writing"), std::string::npos) << log;
    }
    EXPECT_GE(succeeded, 1);
    // The album is one run's whole: its images, and nothing of the other's.
    std::set<std::string> images = FileNames(base_ / "out" / "thumb");
    EXPECT_TRUE(images == (std::set<std::string>{"a.jpg", "b.jpg"}) ||
                images == (std::set<std::string>{"c.jpg", "d.jpg", "e.jpg"}));
    CommandResult check = RunCommandWithErrors("/usr/bin/python3 " KESTOR_SOURCE_DIR
                                               "/tests/data/validate_album.py " +
                                               ShellQuoted(Path("out")));
    EXPECT_EQ(check.status, 0) << check.output;
}

// Day and day both live under src, and their output folders may not clash. Here Day keeps its name
// and day becomes day_2, and the top index links to both.
TEST_F(OutputFolderSafetyTest, SiblingFoldersThatDifferInCaseAreBothReachable) {
    Photo("Pentax_K10D.jpg", "src/Day/c.jpg");
    Photo("Sony_HDR-HC3.jpg", "src/day/d.jpg");
    CommandResult run =
        Generate("--source " + ShellQuoted(Path("src")) +
                 " --template classic --no-history --out " + ShellQuoted(Path("out")));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(base_ / "out" / "Day" / "main" / "c.htm"));
    EXPECT_TRUE(fs::exists(base_ / "out" / "day_2" / "main" / "d.htm"));
    std::string index = ReadFileBytes(base_ / "out" / "index.htm");
    EXPECT_NE(index.find("href=\"Day/index.htm\""), std::string::npos) << index;
    EXPECT_NE(index.find("href=\"day_2/index.htm\""), std::string::npos) << index;
    CommandResult check = RunCommandWithErrors("/usr/bin/python3 " KESTOR_SOURCE_DIR
                                               "/tests/data/validate_album.py " +
                                               ShellQuoted(Path("out")));
    EXPECT_EQ(check.status, 0) << check.output;
}

// kestor-cli started with its error output on a pipe we read.
struct RunningCommand {
    pid_t Pid = -1;
    FILE* Errors = nullptr;

    explicit RunningCommand(const std::string& command) {
        int fds[2];
        // If pipe() fails, Pid stays -1 and the test's ASSERT_GT stops it.
        if (::pipe(fds) != 0) return;
        Pid = ::fork();
        // In the child, stderr goes to the pipe's write end. The shell's "exec" replaces sh with
        // the program, so Pid is the program itself and kill() reaches it directly.
        if (Pid == 0) {
            ::dup2(fds[1], STDERR_FILENO);
            ::close(fds[0]);
            ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent closes its copy of the write end first, so fgets sees end of file once the
        // child's side is closed.
        Errors = ::fdopen(fds[0], "r");
    }
    // The stream is closed, but the child is not waited for here; ExitCode does that.
    ~RunningCommand() {
        if (Errors) std::fclose(Errors);
    }
    // Reads until a line holding `text`; false at the end of the output.
    bool WaitForLine(const std::string& text) {
        char line[4096];
        while (std::fgets(line, sizeof line, Errors))
            if (std::string(line).find(text) != std::string::npos) return true;
        return false;
    }
    // It blocks until the child ends; a death by signal gives -1.
    int ExitCode() {
        int status = 0;
        ::waitpid(Pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// With b.jpg removed, one photo leaves three files to write, and the index page's script never
// ends. The first SIGINT asks for a stop, which the stuck script never reaches. The second must
// end the run with 130, the shell convention of 128 plus SIGINT's number 2.
TEST_F(OutputFolderSafetyTest, CtrlCEndsARunThatNoCancelReaches) {
    // The template's index page never ends its script.
    WriteTemplate("templates/stuck", true);
    fs::remove(base_ / "src" / "b.jpg");
    RunningCommand run(Command("--source " + ShellQuoted(Path("src")) + " --template-root " +
                               ShellQuoted(Path("templates")) +
                               " --template stuck --no-style --no-history --out " +
                               ShellQuoted(Path("out"))));
    ASSERT_GT(run.Pid, 0);
    // The image and the photo page are written; the index page never is.
    ASSERT_TRUE(run.WaitForLine("(2 of 3 files)"));
    ::kill(run.Pid, SIGINT);
    ASSERT_TRUE(run.WaitForLine("stopping after the photos in progress"));
    ::kill(run.Pid, SIGINT);
    EXPECT_EQ(run.ExitCode(), 130);
}

} // namespace
