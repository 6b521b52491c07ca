// Folders that cleaning the output folder never empties: the system, the
// home folder, Kestor's own folders and the files it keeps. Only the refusal
// is checked for system folders; nothing outside the test's folder is ever
// handed to a deleting call.

#include "settings/CleanRefusal.h"
#include "settings/AlbumSettings.h"

#include "platform/ProgramFolders.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

struct SystemCase {
    const char* path;
    bool system;
};

// IsSystemFolder is given only literal paths here, and the rows mark where protection stops:
// "/var/www" is refused but "/var/www/html" is not, and "/home/alice" is refused but
// "/home/alice/web" is not. A change to the rules shows up as the depth at which a row flips.
TEST(CleanRefusalTest, SystemFoldersAndTheirContentsAreRefused) {
    const SystemCase cases[] = {
        {"/", true},
        {"/etc", true},
        {"/usr", true},
        {"/usr/share/doc", true},
        {"/bin", true},
        {"/lib64", true},
        {"/boot/grub", true},
        {"/proc/self", true},
        {"/sys/kernel", true},
        {"/dev/shm/album", true},
        {"/opt", true},
        {"/opt/tool/album", true},
        {"/var", true},
        {"/var/lib/dpkg", true},
        {"/var/www", true},
        {"/var/www/html", false},
        {"/run/user/1000", true},
        {"/run/media/alice", true},
        {"/run/media/alice/USB", false},
        {"/home", true},
        {"/home/alice", true},
        {"/home/alice/web", false},
        {"/tmp", true},
        {"/tmp/album", false},
        {"/media", true},
        {"/media/usb/album", false},
        {"/srv", true},
        {"/srv/www/album", false},
    };
    // The path is streamed into the failure message so a failing row names itself.
    for (const SystemCase& c : cases)
        EXPECT_EQ(IsSystemFolder(c.path), c.system) << c.path;
    // With an empty template root the system-folder rule still applies, and a trailing separator,
    // as in "/usr/", must not let a system folder through.
    EXPECT_NE(CleanRefusal("/etc", "").find("is a system folder"), std::string::npos);
    EXPECT_NE(CleanRefusal("/usr/", "").find("Kestor will not delete"), std::string::npos);
}

// The home, configuration, cache and program folders all live in the test's
// own folder.
class KestorFoldersTest : public ::testing::Test {
protected:
    // Each folder the refusal rules look at is created inside the fresh test folder and named
    // through its environment variable, so the rules see real folders while the user's real home
    // and configuration are never involved.
    void SetUp() override {
        base_ = FreshTestFolder("cleanrefusal");
        for (const char* folder : {"home", "keep/config", "cache", "program/template/t", "out"})
            fs::create_directories(base_ / folder);
        Set("HOME", base_ / "home");
        Set("KESTOR_CONFIG_DIR", base_ / "keep" / "config");
        Set("XDG_CACHE_HOME", base_ / "cache");
        Set("KESTOR_HOME", base_ / "program");
    }
    // remove_all runs only on base_, the one folder the fixture made.
    void TearDown() override { fs::remove_all(base_); }
    void Set(const char* name, const fs::path& value) { environment_.Set(name, value.string()); }
    // At returns the folder with a trailing "/". The table also passes base_.string(), which has
    // none, so both spellings are covered.
    std::string At(const char* relative) const { return (base_ / relative).string() + "/"; }
    std::string TemplateRoot() const { return At("program/template"); }

    fs::path base_;
    ScopedEnvironment environment_;
};

struct FolderCase {
    const char* name;
    std::string folder;
    const char* why; // nullptr: may be emptied
};

// Each row expects either an empty refusal or a refusal containing its reason. A folder is refused
// both when it is a protected folder and when it contains one: base_ holds "home", and "keep"
// holds "keep/config". ExecutableFolder() is the running test's own folder, so its parent and the
// "../lib" beside it are refused as well.
TEST_F(KestorFoldersTest, KestorsOwnFoldersAreRefusedAndOthersAllowed) {
    const FolderCase cases[] = {
        {"home", At("home"), "holds your home folder"},
        {"holds the home", base_.string(), "holds your home folder"},
        {"config folder", At("keep/config"), "settings and album history"},
        {"holds the config folder", At("keep"), "settings and album history"},
        {"holds the cache folder", At("cache"), "cache folder"},
        {"program folder", At("program"), "a folder Kestor runs from"},
        {"inside the program folder", At("program/template/t"), "a folder Kestor runs from"},
        {"executable folder", ExecutableFolder(), "a folder Kestor runs from"},
        {"holds the executable folder", ExecutableFolder() + "..", "a folder Kestor runs from"},
        {"library folder", ExecutableFolder() + "../lib", "a folder Kestor runs from"},
        {"an output folder", At("out"), nullptr},
    };
    for (const FolderCase& c : cases) {
        // TemplateRoot lies inside the program folder here, so no row reaches the separate
        // templates reason.
        std::string refusal = CleanRefusal(c.folder, TemplateRoot());
        if (!c.why)
            EXPECT_EQ(refusal, "") << c.name;
        else
            EXPECT_NE(refusal.find(c.why), std::string::npos) << c.name << ": " << refusal;
    }
}

// A template root outside the program folder is protected in its own right. The root and the
// folders below it are refused, while an unrelated folder beside it is allowed.
TEST_F(KestorFoldersTest, TemplateRootOutsideTheProgramFolderIsRefused) {
    fs::create_directories(base_ / "templates" / "mine");
    std::string root = At("templates");
    EXPECT_NE(CleanRefusal(root, root).find("Kestor's templates"), std::string::npos);
    EXPECT_NE(CleanRefusal(At("templates/mine"), root).find("Kestor's templates"),
              std::string::npos);
    EXPECT_EQ(CleanRefusal(At("out"), root), "");
}

// A refused clean returns a failing Status with code Refused and the reason, and every file of the
// refused folder stays. The second half checks that an allowed folder really is emptied, so a
// cleaner that deletes nothing cannot pass.
TEST_F(KestorFoldersTest, CleaningARefusedFolderDeletesNothing) {
    std::ofstream(base_ / "keep" / "config" / "whistory.dat") << "history";
    std::ofstream(base_ / "keep" / "notes.txt") << "notes";
    Status refused = CleanOutputFolder(At("keep"), TemplateRoot());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Code(), FailureCode::Refused);
    EXPECT_NE(refused.Text().find("settings and album history"), std::string::npos)
        << refused.Text();
    EXPECT_TRUE(fs::exists(base_ / "keep" / "config" / "whistory.dat"));
    EXPECT_TRUE(fs::exists(base_ / "keep" / "notes.txt"));

    std::ofstream(base_ / "out" / "old.htm") << "old";
    Status cleaned = CleanOutputFolder(At("out"), TemplateRoot());
    // Text is read only on failure, where it carries the reason.
    EXPECT_TRUE(cleaned) << (cleaned ? "" : cleaned.Text());
    EXPECT_FALSE(fs::exists(base_ / "out" / "old.htm"));
}

} // namespace
