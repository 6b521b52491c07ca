/*
 * Tests the album model: importing a folder tree from disk into a tree of nodes, editing photo
 * lists through the project, clearing the album, and walking the tree through IAlbumTree. Each
 * folder keeps two parallel lists, ImagePaths and Images, and AlbumImageCount totals the photos
 * across the tree. Tests build files under an AlbumTestFolder scratch folder, then check node
 * texts, folder paths, image paths, labels and counts. RecordingObserver logs each after-notice.
 * In each before-notice it checks that the state is still the old one, so the tests pin down both
 * the order and the timing of notices.
 */
#include "album/AlbumProject.h"

#include "AlbumTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kestor;

namespace {

// Gives the labels in list order, so a whole folder's labels compare as one vector.
std::vector<std::string> LabelsOf(const AlbumFolder& folder) {
    std::vector<std::string> labels;
    for (const AlbumImage& image : folder.Images)
        labels.push_back(image.ImgLabel);
    return labels;
}

// Gives the child texts in the order the project stores them; the import test expects "d.gif"
// before "Day1".
std::vector<std::string> ChildTexts(const AlbumProject::Node& node) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < node.ChildCount(); ++i)
        texts.push_back(node.Child(i)->Text());
    return texts;
}

// A trip with pictures of every kind the import must tell apart.
class ImportTest : public ::testing::Test {
protected:
    // The names cover two dots, an upper-case extension, a longer and a shorter extension, a
    // non-picture, a photo one level down, a folder named like a picture, and a folder whose only
    // photo is two levels down.
    ImportTest() : disk_("import") {
        for (const char* name :
             {"Trip/a.b.jpg", "Trip/photo.JPG", "Trip/x.jpeg2", "Trip/x.jp", "Trip/notes.txt",
              "Trip/Day1/b.jpg", "Trip/d.gif/y.jpg", "Trip/NoPhotos/Deeper/c.jpg"})
            disk_.File(name);
        // The full disk path; image paths are built from it, while FolderPath starts at the
        // folder's own name.
        trip_ = disk_.Path("Trip");
    }

    AlbumTestFolder disk_;
    std::string trip_;
    AlbumProject project_;
};

TEST_F(ImportTest, WithSubfoldersBuildsTreeOfFoldersThatHoldPhotos) {
    // The trailing slash still yields the root text "Trip", so the separator is dropped before the
    // name is taken; ImportFolder returns 0 on this import.
    EXPECT_EQ(project_.ImportFolder(trip_ + "/", true), 0);

    const AlbumProject::Node* root = project_.RootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Text(), "Trip");
    EXPECT_EQ(root->Folder().FolderPath, "Trip/");
    // Names as listed, so photo.JPG still opens on a case-sensitive disk.
    EXPECT_EQ(
        root->Folder().ImagePaths,
        (std::vector<std::string>{trip_ + "/a.b.jpg", trip_ + "/photo.JPG", trip_ + "/x.jpeg2"}));
    // Only the last extension is cut: "a.b.jpg" gives "a.b" and "x.jpeg2" gives "x".
    EXPECT_EQ(LabelsOf(root->Folder()), (std::vector<std::string>{"a.b", "photo", "x"}));
    // Opening the upper-case path proves it matches the spelling on disk.
    EXPECT_TRUE(std::ifstream(root->Folder().ImagePaths[1]).good());

    // A folder without photos of its own is dropped, even when deeper ones have some.
    ASSERT_EQ(ChildTexts(*root), (std::vector<std::string>{"d.gif", "Day1"}));
    // A child's FolderPath is its parent's FolderPath plus the child name and a slash.
    EXPECT_EQ(root->Child(0)->Folder().FolderPath, "Trip/d.gif/");
    EXPECT_EQ(root->Child(1)->Folder().FolderPath, "Trip/Day1/");
    EXPECT_EQ(root->Child(1)->Folder().ImagePaths,
              (std::vector<std::string>{trip_ + "/Day1/b.jpg"}));
    // 3 photos in Trip, 1 in d.gif and 1 in Day1 give 5; c.jpg is not counted because its branch
    // was dropped.
    EXPECT_EQ(project_.AlbumImageCount(), 5u);
}

TEST_F(ImportTest, WithoutSubfoldersTakesPictureNamedFoldersAsPhotos) {
    // Without subfolders, a directory entry with a picture-like name (d.gif) is listed as a photo,
    // placed between a.b.jpg and photo.JPG.
    project_.ImportFolder(trip_, false);

    const AlbumProject::Node* root = project_.RootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Folder().ImagePaths,
              (std::vector<std::string>{trip_ + "/a.b.jpg", trip_ + "/d.gif", trip_ + "/photo.JPG",
                                        trip_ + "/x.jpeg2"}));
    // No children are built when subfolders are off.
    EXPECT_EQ(root->ChildCount(), 0u);
    // The 4 photos are the three picture files plus the d.gif folder.
    EXPECT_EQ(project_.AlbumImageCount(), 4u);
}

// Only Top/Mid/Low holds a photo, and Mid has none of its own, so Mid is dropped together with
// Low. The root is still created, but it is empty.
TEST(AlbumProjectImport, RootWhosePhotosAreOnlyInASubfolderOfASubfolder) {
    AlbumTestFolder disk("subonly");
    disk.File("Top/Mid/Low/a.jpg");
    AlbumProject project;
    project.ImportFolder(disk.Path("Top"), true);
    ASSERT_NE(project.RootNode(), nullptr);
    EXPECT_TRUE(project.RootNode()->Folder().ImagePaths.empty());
    EXPECT_EQ(project.RootNode()->ChildCount(), 0u);
    EXPECT_EQ(project.AlbumImageCount(), 0u);
}

// A fresh project has the root "my album" with an empty FolderPath. Importing "/" gives an empty
// text and the path "root/". A folder that does not exist still gives a root named after its last
// part, with no photos.
TEST(AlbumProjectImport, SpecialRoots) {
    AlbumProject project;
    EXPECT_EQ(project.RootNode()->Text(), "my album");
    EXPECT_EQ(project.RootNode()->Folder().FolderPath, "");

    project.ImportFolder("/", false);
    EXPECT_EQ(project.RootNode()->Text(), "");
    EXPECT_EQ(project.RootNode()->Folder().FolderPath, "root/");

    project.ImportFolder("/no/such/folder/Gone", true);
    EXPECT_EQ(project.RootNode()->Text(), "Gone");
    EXPECT_TRUE(project.RootNode()->Folder().ImagePaths.empty());
}

// Day1/back leads back to Trip, so following it would repeat the tree without end. Day1 must end
// up with no children and only two photos counted.
TEST(AlbumProjectImport, LinkBackToAnAncestorIsNotFollowed) {
    AlbumTestFolder disk("loop");
    disk.File("Trip/a.jpg");
    disk.File("Trip/Day1/b.jpg");
    // The link target ".." is taken from the link's own folder, Day1, so the link leads to Trip.
    std::filesystem::create_directory_symlink("..", disk.Path("Trip/Day1/back"));
    AlbumProject project;
    project.ImportFolder(disk.Path("Trip"), true);
    ASSERT_EQ(project.RootNode()->ChildCount(), 1u);
    EXPECT_EQ(project.RootNode()->Child(0)->ChildCount(), 0u);
    EXPECT_EQ(project.AlbumImageCount(), 2u);
}

// Records what a view would have to mirror, before and after each change, and
// checks that the "before" notice still sees the old state.
class RecordingObserver : public AlbumProjectObserver {
public:
    // With a null project, the count checks in the image notices are skipped.
    explicit RecordingObserver(const AlbumProject* project = nullptr) : project_(project) {}

    void TreeAboutToBeCleared() override { events.push_back("clearing"); }
    void TreeCleared() override { events.push_back("cleared"); }
    // The row must equal the parent's current child count, so folders are only ever appended.
    void FolderAboutToBeAdded(const AlbumProject::Node* parent, size_t row) override {
        events.push_back("adding folder " + std::string(parent ? parent->Text() : "(root)") + "#" +
                         std::to_string(row));
        if (parent) {
            EXPECT_EQ(parent->ChildCount(), row);
        }
    }
    void FolderAdded(const AlbumProject::Node& node) override {
        events.push_back("folder " + node.Folder().FolderPath);
    }
    // first equals the current size, so images are appended at the end. The total is saved to
    // compare against after the add.
    void ImagesAboutToBeAdded(const AlbumFolder& folder, size_t first, size_t count) override {
        EXPECT_EQ(folder.Images.size(), first);
        countBefore_ = project_ ? project_->AlbumImageCount() : 0;
    }
    void ImagesAdded(const AlbumFolder& folder, size_t first, size_t count) override {
        events.push_back("added " + std::to_string(first) + "+" + std::to_string(count));
        EXPECT_EQ(folder.Images.size(), first + count);
        if (project_) {
            // The total must grow by exactly count between the two notices.
            EXPECT_EQ(project_->AlbumImageCount(), countBefore_ + count);
        }
    }
    void ImagesAboutToBeRemoved(const AlbumFolder& folder, size_t first, size_t count) override {
        // The old size is kept so the after-notice can check that the list shrank by count.
        sizeBefore_ = folder.Images.size();
        EXPECT_LE(first + count, sizeBefore_);
    }
    void ImagesRemoved(const AlbumFolder& folder, size_t first, size_t count) override {
        events.push_back("removed " + std::to_string(first) + "+" + std::to_string(count));
        EXPECT_EQ(folder.Images.size(), sizeBefore_ - count);
    }
    // The label at index is kept; after the swap it must sit at index + 1, so a swap at index
    // exchanges index with index + 1.
    void ImagesAboutToBeSwapped(const AlbumFolder& folder, size_t index) override {
        labelBefore_ = folder.Images.at(index).ImgLabel;
    }
    void ImagesSwapped(const AlbumFolder& folder, size_t index) override {
        events.push_back("swapped " + std::to_string(index));
        EXPECT_EQ(folder.Images.at(index + 1).ImgLabel, labelBefore_);
    }
    void ImageChanged(const AlbumFolder&, size_t index) override {
        events.push_back("changed " + std::to_string(index));
    }
    // Only after-notices and folder notices are logged; the before-notices only run checks.
    std::vector<std::string> events;

private:
    const AlbumProject* project_;
    size_t countBefore_ = 0;
    size_t sizeBefore_ = 0;
    std::string labelBefore_;
};

// The two lists are parallel, so every edit must leave them the same length.
void ExpectSameLength(const AlbumFolder& folder) {
    EXPECT_EQ(folder.ImagePaths.size(), folder.Images.size());
}

TEST(AlbumProjectEdit, AddRemoveSwapKeepListsTogetherAndCountRight) {
    AlbumProject project;
    RecordingObserver observer(&project);
    project.AddObserver(&observer);
    AlbumFolder& folder = project.RootNode()->Folder();

    // "e" has no extension, so its label stays "e"; the repeated a.jpg gives two separate entries.
    project.AddImages(folder, "/photos", {"a.jpg", "b.x.jpg", "c.jpg", "a.jpg", "e"});
    ExpectSameLength(folder);
    EXPECT_EQ(project.AlbumImageCount(), 5u);
    EXPECT_EQ(folder.ImagePaths[0], "/photos/a.jpg");
    EXPECT_EQ(folder.ImagePaths[3], "/photos/a.jpg"); // the same picture twice: two photos
    EXPECT_EQ(LabelsOf(folder), (std::vector<std::string>{"a", "b.x", "c", "a", "e"}));

    // Only entry 3 gets the comment; entry 0 has the same file but keeps an empty comment.
    EXPECT_TRUE(project.SetComment(folder, 3, "second"));
    EXPECT_EQ(folder.Images[0].Comment, "");
    // Swapping at 2 exchanges c (2) and the second a (3); the comment travels with its entry to
    // position 2.
    EXPECT_TRUE(project.SwapImages(folder, 2));
    EXPECT_FALSE(project.SwapImages(folder, 4)); // the last one cannot move down
    EXPECT_EQ(LabelsOf(folder), (std::vector<std::string>{"a", "b.x", "a", "c", "e"}));
    EXPECT_EQ(folder.Images[2].Comment, "second");
    EXPECT_EQ(folder.ImagePaths[3], "/photos/c.jpg");

    // Positions are those before the removal; repeats and strays are ignored.
    // Listeners hear of runs of neighbours, the last run first.
    EXPECT_EQ(project.RemoveImages(folder, {4, 0, 4, 99, 2, 3}), 4u);
    // The removal above keeps the distinct valid positions {0, 2, 3, 4}. These form the runs 2..4
    // and 0, reported as "removed 2+3" and then "removed 0+1", and the call returns 4.
    ExpectSameLength(folder);
    EXPECT_EQ(LabelsOf(folder), (std::vector<std::string>{"b.x"}));
    EXPECT_EQ(folder.ImagePaths, (std::vector<std::string>{"/photos/b.x.jpg"}));
    EXPECT_EQ(project.AlbumImageCount(), 1u);

    // Setting a label at position 1 fails because only one photo is left.
    EXPECT_TRUE(project.SetLabel(folder, 0, "Sea"));
    EXPECT_FALSE(project.SetLabel(folder, 1, "nothing there"));
    EXPECT_EQ(folder.Images[0].ImgLabel, "Sea");

    // The failed swap and the failed SetLabel send no notices.
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"added 0+5", "changed 3", "swapped 2", "removed 2+3",
                                        "removed 0+1", "changed 0"}));
    project.RemoveObserver(&observer);
}

// Adding an observer twice registers it once, so each observer hears each notice once.
TEST(AlbumProjectEdit, EveryListenerHearsTheTreeRebuilt) {
    AlbumTestFolder disk("listeners");
    disk.File("Trip/a.jpg");
    disk.File("Trip/Day1/b.jpg");
    AlbumProject project;
    RecordingObserver first(&project), second(&project);
    project.AddObserver(&first);
    project.AddObserver(&second);
    project.AddObserver(&first); // once only
    // The import first clears (clearing, then cleared), then adds the root at row 0 under a null
    // parent, then Day1 at row 0 under Trip.
    project.ImportFolder(disk.Path("Trip"), true);
    std::vector<std::string> expected{"clearing",
                                      "cleared",
                                      "adding folder (root)#0",
                                      "folder Trip/",
                                      "adding folder Trip#0",
                                      "folder Trip/Day1/"};
    EXPECT_EQ(first.events, expected);
    EXPECT_EQ(second.events, expected);
    project.RemoveObserver(&first);
    // first no longer hears anything. second hears "added 1+1" because the root already holds
    // a.jpg.
    project.AddImages(project.RootNode()->Folder(), "/p", {"x.jpg"});
    EXPECT_EQ(first.events.size(), expected.size());
    EXPECT_EQ(second.events.back(), "added 1+1");
    project.RemoveObserver(&second);
}

// RemoveAll returns false and keeps the empty Sub folder when the album has no photos. Once any
// folder holds a photo, it resets the album to the default root.
TEST(AlbumProjectEdit, RemoveAllLeavesTheEmptyAlbumOnlyWhenThereArePhotos) {
    AlbumProject project;
    AlbumProject::Node* root = project.RootNode();
    AlbumFolder sub;
    sub.FolderPath = "my album/Sub/";
    project.AddFolder(root, "Sub", sub);
    EXPECT_FALSE(project.RemoveAll());
    EXPECT_EQ(project.RootNode()->ChildCount(), 1u);

    project.AddImages(project.RootNode()->Child(0)->Folder(), "/p/", {"a.jpg"});
    EXPECT_TRUE(project.RemoveAll());
    EXPECT_EQ(project.RootNode()->Text(), "my album");
    EXPECT_EQ(project.RootNode()->ChildCount(), 0u);
    EXPECT_EQ(project.AlbumImageCount(), 0u);
}

// Depth first, children in insertion order: the order the engine writes folders.
void Walk(const IAlbumTree& tree, AlbumTreeItem item, std::vector<std::string>& seen) {
    // Visits an item, then its whole subtree through FirstChild, then its NextSibling, which gives
    // pre-order.
    for (; item; item = tree.NextSibling(item)) {
        // "+" marks items that have children.
        seen.push_back(tree.Text(item) + (tree.HasChildren(item) ? "+" : "") + ":" +
                       tree.Data(item)->FolderPath);
        Walk(tree, tree.FirstChild(item), seen);
    }
}

// ClearTree leaves no root. AddFolder with a null parent creates the root only while none exists,
// so the second such call returns null.
TEST(AlbumProjectTree, EngineWalksFoldersDepthFirstInInsertionOrder) {
    AlbumProject project;
    project.ClearTree();
    EXPECT_EQ(project.Root(), nullptr);
    AlbumProject::Node* root = project.AddFolder(nullptr, "R", AlbumFolder{"R/", {}, {}});
    EXPECT_EQ(project.AddFolder(nullptr, "Second root", AlbumFolder{}), nullptr);
    // B is added before A, so the walk expects insertion order, not name order.
    AlbumProject::Node* b = project.AddFolder(root, "B", AlbumFolder{"R/B/", {}, {}});
    project.AddFolder(root, "A", AlbumFolder{"R/A/", {}, {}});
    project.AddFolder(b, "B1", AlbumFolder{"R/B/B1/", {}, {}});

    std::vector<std::string> seen;
    const IAlbumTree& tree = project;
    Walk(tree, tree.Root(), seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"R+:R/", "B+:R/B/", "B1:R/B/B1/", "A:R/A/"}));
    EXPECT_EQ(tree.NextSibling(tree.Root()), nullptr);
    // Null items give null for both children and data.
    EXPECT_EQ(tree.FirstChild(nullptr), nullptr);
    EXPECT_EQ(tree.Data(nullptr), nullptr);
}

} // namespace
