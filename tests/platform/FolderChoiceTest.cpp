/*
 * Checks CheckFolderChoice, which takes typed folder text and the folder being shown and returns a
 * verdict (Existing, Missing or Invalid) with a resolved path. It also checks
 * CreateFolderWithParents. Relative text resolves against the shown folder, and empty text means
 * the shown folder itself. A trailing slash is dropped. A doubled slash anywhere, including a
 * leading "//", makes the choice Invalid with an empty path.
 */
#include "platform/FolderChoice.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

struct ChoiceCase {
    const char* Typed; // "@" stands for the test's own folder
    const char* Shown;
    FolderChoiceVerdict Verdict;
    const char* Path;
};

// Replaces only the first '@' with the test folder; text without '@', such as "/" or "", passes
// through unchanged.
std::string Expand(const std::string& text, const std::string& root) {
    const size_t at = text.find('@');
    return at == std::string::npos ? text : text.substr(0, at) + root + text.substr(at + 1);
}

} // namespace

TEST(FolderChoiceTest, TextsBecomeTheFolderTheChooserTakes) {
    const std::string root = FreshTestFolder("choice").string();
    fs::create_directories(root + "/Pics/Trip");
    // For example, "Trip/" in "@/Pics/" resolves to root + "/Pics/Trip" with no doubled slash.
    // Typed "/" is absolute and ignores the shown folder. A missing folder, even several levels
    // deep, is Missing rather than Invalid.
    const ChoiceCase cases[] = {
        {"@/Pics", "/", FolderChoiceVerdict::Existing, "@/Pics"},
        {"@/Pics/", "/", FolderChoiceVerdict::Existing, "@/Pics"},
        {"", "@/Pics", FolderChoiceVerdict::Existing, "@/Pics"},
        {"Trip", "@/Pics", FolderChoiceVerdict::Existing, "@/Pics/Trip"},
        {"Trip/", "@/Pics/", FolderChoiceVerdict::Existing, "@/Pics/Trip"},
        {"/", "@/Pics", FolderChoiceVerdict::Existing, "/"},
        {"@/New/Deep/", "/", FolderChoiceVerdict::Missing, "@/New/Deep"},
        {"New", "@/Pics", FolderChoiceVerdict::Missing, "@/Pics/New"},
        {"//server/share", "@/Pics", FolderChoiceVerdict::Invalid, ""},
        {"@/Pics//Trip", "/", FolderChoiceVerdict::Invalid, ""},
        {"@/Pics//", "/", FolderChoiceVerdict::Invalid, ""},
        {"", "//server/share", FolderChoiceVerdict::Invalid, ""},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + " in " + c.Shown);
        const FolderChoice choice = CheckFolderChoice(Expand(c.Typed, root), Expand(c.Shown, root));
        EXPECT_EQ(choice.Verdict, c.Verdict);
        EXPECT_EQ(choice.Path, Expand(c.Path, root));
    }
    fs::remove_all(root);
}

TEST(FolderChoiceTest, CreatingAFolderMakesItsMissingParentsOrReportsFailure) {
    const fs::path root = FreshTestFolder("create");
    const fs::path deep = root / "a" / "b" / "c";
    EXPECT_TRUE(CreateFolderWithParents(deep.string()));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(CreateFolderWithParents(deep.string())) << "an existing folder is fine";

    std::ofstream(root / "file") << "x";
    // A path under a plain file cannot be created, and a file at the path itself does not count as
    // a folder.
    EXPECT_FALSE(CreateFolderWithParents((root / "file" / "sub").string()));
    EXPECT_FALSE(CreateFolderWithParents((root / "file").string())) << "a file is no folder";
    fs::remove_all(root);
}
