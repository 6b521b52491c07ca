#include "platform/DirectoryListing.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kestor;

namespace fs = std::filesystem;

// Checks that ListDirectory sorts names ignoring case, breaks ties by byte order ("A.jpg" before
// "a.JPG"), marks folders, and returns an empty list for a folder that no longer exists.
TEST(DirectoryListingTest, SortsCaseInsensitivelyWithCaseSensitiveTieBreak) {
    fs::path dir = FreshTestFolder("listing");
    fs::create_directories(dir / "Beta");
    for (const char* name : {"b.jpg", "a.JPG", "A.jpg", "c.gif", "_x", "Z.png"})
        std::ofstream(dir / name) << "x";
    std::vector<DirectoryEntry> entries = ListDirectory(dir.string());
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.Name + (e.IsDirectory ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"_x", "A.jpg", "a.JPG", "b.jpg", "Beta/", "c.gif",
                                               "Z.png"}));
    fs::remove_all(dir);
    EXPECT_TRUE(ListDirectory(dir.string()).empty());
}
