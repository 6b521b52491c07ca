// What "Yes" to the clean question deletes: the folders it refuses however the
// user spells them (links, "..", doubled or missing slashes), and in a folder
// it may clean, every file and sub-folder except the dot-folders, never what
// a link inside points to, and nothing while another run writes there.

#include "settings/AlbumSettings.h"
#include "settings/CleanRefusal.h"

#include "platform/OutputFolderLock.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

// Home, configuration, cache and program folders all live in the test's own
// folder; the real ones are only ever named, never handed to a deleting call.
class CleanOutputFolderTest : public ::testing::Test {
protected:
    // Every folder the code under test might protect points into base_. HOME is a link to
    // real-home, so the refusals must resolve links to recognise it.
    void SetUp() override {
        base_ = FreshTestFolder("cleanfolder");
        for (const char* folder :
             {"real-home/web", "keep/config", "cache", "program/template/t", "out", "outside"})
            fs::create_directories(base_ / folder);
        fs::create_directory_symlink(base_ / "real-home", base_ / "home");
        Set("HOME", base_ / "home"); // a link, as on systems that move /home
        Set("KESTOR_CONFIG_DIR", base_ / "keep" / "config");
        Set("XDG_CACHE_HOME", base_ / "cache");
        Set("KESTOR_HOME", base_ / "program");
    }
    // remove_all deletes links without following them, so the links to "/" and "/etc" are removed
    // as links only.
    void TearDown() override { fs::remove_all(base_); }
    void Set(const char* name, const fs::path& value) { environment_.Set(name, value.string()); }
    // At("") is base_ with a trailing slash, the folder that holds the home, config and cache
    // folders.
    std::string At(const std::string& relative) const { return (base_ / relative).string(); }
    std::string TemplateRoot() const { return At("program/template/"); }
    void Link(const std::string& name, const fs::path& target) {
        fs::create_directory_symlink(target, base_ / name);
    }
    void Write(const std::string& relative, const std::string& text = "x") {
        fs::create_directories((base_ / relative).parent_path());
        std::ofstream(base_ / relative) << text;
    }
    // Every path below `folder`, relative to it, links not followed.
    std::set<std::string> Tree(const std::string& folder) const {
        std::set<std::string> paths;
        std::error_code error;
        // The error_code form does not throw. A missing folder, such as "out" after it was
        // removed, gives an empty set. Directory links are listed but not entered.
        for (auto it = fs::recursive_directory_iterator(base_ / folder, error);
             it != fs::recursive_directory_iterator(); it.increment(error))
            paths.insert(fs::relative(it->path(), base_ / folder).string());
        return paths;
    }

    fs::path base_;
    ScopedEnvironment environment_;
};

struct RefusalCase {
    const char* name;
    std::string folder;
    const char* why; // part of the refusal; nullptr: may be emptied
};

TEST_F(CleanOutputFolderTest, RefusesProtectedFoldersHoweverTheyAreNamed) {
    Link("link-to-home", base_ / "real-home");
    Link("link-to-config", base_ / "keep" / "config");
    Link("link-to-etc", "/etc");
    Link("link-to-root", "/");
    Link("link-to-templates", base_ / "program" / "template");
    Link("link-to-out", base_ / "out");
    fs::create_directories(base_ / "real-home2");
    // "same prefix as the home" is real-home2, whose name starts with "real-home". It checks that
    // folders are compared as folders, not as string prefixes.
    const RefusalCase cases[] = {
        {"empty text", "", "will not delete"},
        {"root", "/", "will not delete"},
        {"root spelled twice", "//", "will not delete"},
        {"root through dots", "/tmp/../", "will not delete"},
        {"system folder through dots", "/usr/lib/../bin", "system folder"},
        {"system folder with doubled slashes", "//etc//", "system folder"},
        {"link to a system folder", At("link-to-etc"), "system folder"},
        {"link to root", At("link-to-root/"), "will not delete"},
        {"home as a link", At("home"), "home folder"},
        {"home as its target", At("real-home/"), "home folder"},
        {"home through another link", At("link-to-home"), "home folder"},
        {"home through dots", At("out/../real-home//"), "home folder"},
        {"holds the home", At(""), "home folder"},
        {"config folder through a link", At("link-to-config/"), "settings and album history"},
        {"holds the config folder", At("keep"), "settings and album history"},
        {"cache folder", At("cache/kestor"), "cache folder"},
        {"holds the cache folder", At("cache/"), "cache folder"},
        {"templates through a link", At("link-to-templates/t"), "a folder Kestor runs from"},
        {"program folder", At("program"), "a folder Kestor runs from"},
        {"inside the home", At("home/web"), nullptr},
        {"same prefix as the home", At("real-home2"), nullptr},
        {"an output folder", At("out/"), nullptr},
        {"an output folder through a link", At("link-to-out"), nullptr},
        {"beside the others", At("outside"), nullptr},
    };
    for (const RefusalCase& c : cases) {
        std::string refusal = CleanRefusal(c.folder, TemplateRoot());
        // An empty refusal means the folder may be emptied.
        if (!c.why)
            EXPECT_EQ(refusal, "") << c.name;
        else
            EXPECT_NE(refusal.find(c.why), std::string::npos) << c.name << ": " << refusal;
    }
}

TEST_F(CleanOutputFolderTest, RefusedFolderKeepsEverything) {
    Write("real-home/notes.txt");
    Write("real-home/web/index.htm");
    Link("link-to-home", base_ / "real-home");
    const std::set<std::string> before = Tree("real-home");
    // The home is refused whether named by its link, by another link with a slash, or by the
    // folder that holds it. Each refusal is a failed Status with code Refused.
    for (const std::string& folder : {At("home"), At("link-to-home/"), At("")}) {
        Status refused = CleanOutputFolder(folder, TemplateRoot());
        ASSERT_FALSE(refused) << folder;
        EXPECT_EQ(refused.Code(), FailureCode::Refused);
        EXPECT_NE(refused.Text().find("Kestor will not delete"), std::string::npos)
            << refused.Text();
    }
    EXPECT_EQ(Tree("real-home"), before);
}

TEST_F(CleanOutputFolderTest, DeletesFilesAndFoldersButKeepsDotFoldersAndLinkTargets) {
    Write("out/index.htm");
    Write("out/.kestor-notes"); // a dot-file is a file like any other
    Write("out/main/a.jpg");
    Write("out/Day 2/thumb/b.jpg");
    Write("out/.git/config");
    Write("out/site/.svn/entries");
    Write("out/site/page.htm");
    Write("outside/keep.txt");
    fs::create_directory_symlink(base_ / "outside", base_ / "out" / "linked folder");
    fs::create_symlink(base_ / "outside" / "keep.txt", base_ / "out" / "linked file");
    fs::create_symlink(base_ / "nowhere", base_ / "out" / "dangling");

    // Only the dot-folders and what they hold survive, and "site" stays only because it holds
    // ".svn". The dot-file and all three links are deleted, while the folder and file they point
    // to in "outside" stay.
    ASSERT_TRUE(CleanOutputFolder(At("out"), TemplateRoot()));

    EXPECT_EQ(Tree("out"), (std::set<std::string>{".git", ".git/config", "site", "site/.svn",
                                                  "site/.svn/entries"}));
    EXPECT_EQ(Tree("outside"), std::set<std::string>{"keep.txt"});
}

TEST_F(CleanOutputFolderTest, FolderLeftEmptyIsRemoved) {
    Write("out/index.htm");
    Write("out/main/a.htm");
    // With nothing left inside, "out" itself is removed; the sibling folder "outside" is not.
    ASSERT_TRUE(CleanOutputFolder(At("out/"), TemplateRoot()));
    EXPECT_FALSE(fs::exists(base_ / "out"));
    EXPECT_TRUE(fs::exists(base_ / "outside"));
}

TEST_F(CleanOutputFolderTest, CleaningThroughALinkEmptiesTheTargetAndKeepsTheLink) {
    Write("out/index.htm");
    Link("link-to-out", base_ / "out");
    // The target's contents go, and the link itself stays a link.
    ASSERT_TRUE(CleanOutputFolder(At("link-to-out"), TemplateRoot()));
    EXPECT_TRUE(fs::is_symlink(base_ / "link-to-out"));
    EXPECT_FALSE(fs::exists(base_ / "out" / "index.htm"));
}

// Another process writes into the folder: the lock of a run of this process
// would be shared, so a child holds it until the test lets it go.
TEST_F(CleanOutputFolderTest, FolderAnotherRunWritesIsNotTouched) {
    Write("out/index.htm");
    // "ready" carries the child's report to the parent; "release" tells the child when to let the
    // lock go.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 'h' means the child holds the lock and 'b' that it found it busy. The lock is released
        // at the end of the block, before _exit, which skips the test framework's exit handlers in
        // the child.
        char state = 'x';
        {
            OutputFolderLock lock(At("out"));
            state = lock.IsBusy() ? 'b' : 'h';
            if (::write(ready[1], &state, 1) != 1) ::_exit(1);
            if (::read(release[0], &state, 1) < 0) ::_exit(1);
        }
        ::_exit(0);
    }
    char state = 0;
    // Blocks until the child holds the lock, so the clean below meets a lock that is really held.
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    EXPECT_EQ(state, 'h');

    Status busy = CleanOutputFolder(At("out"), TemplateRoot());
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.Code(), FailureCode::Refused);
    EXPECT_EQ(busy.Text(), OutputFolderBusyMessage(At("out")));
    EXPECT_TRUE(fs::exists(base_ / "out" / "index.htm"));

    // Releasing and then waiting for the child means the lock is gone before the second attempt,
    // which then deletes the file and the emptied folder.
    ASSERT_EQ(::write(release[1], "g", 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
    EXPECT_TRUE(CleanOutputFolder(At("out"), TemplateRoot()));
    EXPECT_FALSE(fs::exists(base_ / "out"));
}

} // namespace
