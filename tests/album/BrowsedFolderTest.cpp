/*
 * Tests BrowsedFolder, which lists the picture files of one folder and keeps a selected index into
 * that list. The tests check the listed names and their order, that folders are skipped, what
 * SelectImage reports, and how an empty path clears the list.
 */
#include "album/BrowsedFolder.h"

#include "AlbumTestFolder.h"

#include <gtest/gtest.h>

using namespace kestor;

TEST(BrowsedFolderTest, ListsPictureFilesAsNamedOnDisk) {
    AlbumTestFolder disk("browse");
    for (const char* name : {"b.gif", "Photo.JPG", "a.jpg", "notes.txt", "d.gif/inner.jpg"})
        disk.File(name);
    BrowsedFolder browsed;
    browsed.SetFolder(disk.Path());
    // CurrentFolder gives the path exactly as it was passed in.
    EXPECT_EQ(browsed.CurrentFolder(), disk.Path());
    // Folders are never pictures here, whatever their name.
    EXPECT_EQ(browsed.FileNames(), (std::vector<std::string>{"a.jpg", "b.gif", "Photo.JPG"}));
    // -1 means no selection, and no selection gives an empty path.
    EXPECT_EQ(browsed.SelectedIndex(), -1);
    EXPECT_EQ(browsed.SelectedPath(), "");
}

TEST(BrowsedFolderTest, SelectionReportsChangesAndGivesTheFileToOpen) {
    AlbumTestFolder disk("select");
    disk.File("a.jpg");
    disk.File("Photo.JPG");
    BrowsedFolder browsed;
    browsed.SetFolder(disk.Path());

    // SelectImage returns true only when the index changes.
    EXPECT_TRUE(browsed.SelectImage(1));
    EXPECT_EQ(browsed.CurrentFileName(), "Photo.JPG");
    EXPECT_EQ(browsed.SelectedPath(), disk.Path("Photo.JPG"));
    EXPECT_FALSE(browsed.SelectImage(1));

    // An index past the list is still stored and counts as a change, but it gives an empty
    // SelectedPath.
    EXPECT_TRUE(browsed.SelectImage(7));
    EXPECT_EQ(browsed.SelectedIndex(), 7);
    EXPECT_EQ(browsed.SelectedPath(), "");

    // An empty path empties the list but keeps the folder.
    browsed.SetFolder("");
    EXPECT_TRUE(browsed.FileNames().empty());
    EXPECT_EQ(browsed.CurrentFolder(), disk.Path());
    EXPECT_EQ(browsed.SelectedIndex(), -1);
}
