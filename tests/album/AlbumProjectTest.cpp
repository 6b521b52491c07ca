#include "album/AlbumProject.h"

#include "AlbumTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::vector<std::string> LabelsOf(const AlbumFolder& folder) {
    std::vector<std::string> labels;
    for (const AlbumImage& image : folder.Images)
        labels.push_back(image.ImgLabel);
    return labels;
}

std::vector<std::string> ChildTexts(const AlbumProject::Node& node) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < node.ChildCount(); ++i)
        texts.push_back(node.Child(i)->Text());
    return texts;
}

// A trip with pictures of every kind the import must tell apart.
class ImportTest : public ::testing::Test {
protected:
    ImportTest() : disk_("import") {
        for (const char* name :
             {"Trip/a.b.jpg", "Trip/photo.JPG", "Trip/x.jpeg2", "Trip/x.jp", "Trip/notes.txt",
              "Trip/Day1/b.jpg", "Trip/d.gif/y.jpg", "Trip/NoPhotos/Deeper/c.jpg"})
            disk_.File(name);
        trip_ = disk_.Path("Trip");
    }

    AlbumTestFolder disk_;
    std::string trip_;
    AlbumProject project_;
};

TEST_F(ImportTest, WithSubfoldersBuildsTreeOfFoldersThatHoldPhotos) {
    EXPECT_EQ(project_.ImportFolder(trip_ + "/", true), 0);

    const AlbumProject::Node* root = project_.RootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Text(), "Trip");
    EXPECT_EQ(root->Folder().FolderPath, "Trip/");
    // Names as listed, so photo.JPG still opens on a case-sensitive disk.
    EXPECT_EQ(
        root->Folder().ImagePaths,
        (std::vector<std::string>{trip_ + "/a.b.jpg", trip_ + "/photo.JPG", trip_ + "/x.jpeg2"}));
    EXPECT_EQ(LabelsOf(root->Folder()), (std::vector<std::string>{"a.b", "photo", "x"}));
    EXPECT_TRUE(std::ifstream(root->Folder().ImagePaths[1]).good());

    // A folder without photos of its own is dropped, even when deeper ones have some.
    ASSERT_EQ(ChildTexts(*root), (std::vector<std::string>{"d.gif", "Day1"}));
    EXPECT_EQ(root->Child(0)->Folder().FolderPath, "Trip/d.gif/");
    EXPECT_EQ(root->Child(1)->Folder().FolderPath, "Trip/Day1/");
    EXPECT_EQ(root->Child(1)->Folder().ImagePaths,
              (std::vector<std::string>{trip_ + "/Day1/b.jpg"}));
    EXPECT_EQ(project_.AlbumImageCount(), 5u);
}

TEST_F(ImportTest, WithoutSubfoldersTakesPictureNamedFoldersAsPhotos) {
    project_.ImportFolder(trip_, false);

    const AlbumProject::Node* root = project_.RootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Folder().ImagePaths,
              (std::vector<std::string>{trip_ + "/a.b.jpg", trip_ + "/d.gif", trip_ + "/photo.JPG",
                                        trip_ + "/x.jpeg2"}));
    EXPECT_EQ(root->ChildCount(), 0u);
    EXPECT_EQ(project_.AlbumImageCount(), 4u);
}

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

TEST(AlbumProjectImport, LinkBackToAnAncestorIsNotFollowed) {
    AlbumTestFolder disk("loop");
    disk.File("Trip/a.jpg");
    disk.File("Trip/Day1/b.jpg");
    std::filesystem::create_directory_symlink("..", disk.Path("Trip/Day1/back"));
    AlbumProject project;
    project.ImportFolder(disk.Path("Trip"), true);
    ASSERT_EQ(project.RootNode()->ChildCount(), 1u);
    EXPECT_EQ(project.RootNode()->Child(0)->ChildCount(), 0u);
    EXPECT_EQ(project.AlbumImageCount(), 2u);
}

// Records what a view would have to mirror.
class RecordingObserver : public AlbumProjectObserver {
public:
    void TreeCleared() override { events.push_back("cleared"); }
    void FolderAdded(const AlbumFolder& folder, const AlbumFolder* parent) override {
        events.push_back("folder " + folder.FolderPath);
    }
    void ImagesAdded(const AlbumFolder&, size_t first, size_t count) override {
        events.push_back("added " + std::to_string(first) + "+" + std::to_string(count));
    }
    void ImagesRemoved(const AlbumFolder&, const std::vector<size_t>& indices) override {
        std::string text = "removed";
        for (size_t i : indices)
            text += " " + std::to_string(i);
        events.push_back(text);
    }
    void ImagesSwapped(const AlbumFolder&, size_t index) override {
        events.push_back("swapped " + std::to_string(index));
    }
    void ImageChanged(const AlbumFolder&, size_t index) override {
        events.push_back("changed " + std::to_string(index));
    }
    std::vector<std::string> events;
};

void ExpectSameLength(const AlbumFolder& folder) {
    EXPECT_EQ(folder.ImagePaths.size(), folder.Images.size());
}

TEST(AlbumProjectEdit, AddRemoveSwapKeepListsTogetherAndCountRight) {
    AlbumProject project;
    RecordingObserver observer;
    project.SetObserver(&observer);
    AlbumFolder& folder = project.RootNode()->Folder();

    project.AddImages(folder, "/photos", {"a.jpg", "b.x.jpg", "c.jpg", "a.jpg", "e"});
    ExpectSameLength(folder);
    EXPECT_EQ(project.AlbumImageCount(), 5u);
    EXPECT_EQ(folder.ImagePaths[0], "/photos/a.jpg");
    EXPECT_EQ(folder.ImagePaths[3], "/photos/a.jpg"); // the same picture twice: two photos
    EXPECT_EQ(LabelsOf(folder), (std::vector<std::string>{"a", "b.x", "c", "a", "e"}));

    EXPECT_TRUE(project.SetComment(folder, 3, "second"));
    EXPECT_EQ(folder.Images[0].Comment, "");
    EXPECT_TRUE(project.SwapImages(folder, 2));
    EXPECT_FALSE(project.SwapImages(folder, 4)); // the last one cannot move down
    EXPECT_EQ(LabelsOf(folder), (std::vector<std::string>{"a", "b.x", "a", "c", "e"}));
    EXPECT_EQ(folder.Images[2].Comment, "second");
    EXPECT_EQ(folder.ImagePaths[3], "/photos/c.jpg");

    // Positions are those before the removal; repeats and strays are ignored.
    EXPECT_EQ(project.RemoveImages(folder, {4, 0, 4, 99, 2}), 3u);
    ExpectSameLength(folder);
    EXPECT_EQ(LabelsOf(folder), (std::vector<std::string>{"b.x", "c"}));
    EXPECT_EQ(folder.ImagePaths, (std::vector<std::string>{"/photos/b.x.jpg", "/photos/c.jpg"}));
    EXPECT_EQ(project.AlbumImageCount(), 2u);

    EXPECT_TRUE(project.SetLabel(folder, 1, "Sea"));
    EXPECT_FALSE(project.SetLabel(folder, 2, "nothing there"));
    EXPECT_EQ(folder.Images[1].ImgLabel, "Sea");

    EXPECT_EQ(observer.events, (std::vector<std::string>{"added 0+5", "changed 3", "swapped 2",
                                                         "removed 0 2 4", "changed 1"}));
    project.SetObserver(nullptr);
}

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
    for (; item; item = tree.NextSibling(item)) {
        seen.push_back(tree.Text(item) + (tree.HasChildren(item) ? "+" : "") + ":" +
                       tree.Data(item)->FolderPath);
        Walk(tree, tree.FirstChild(item), seen);
    }
}

TEST(AlbumProjectTree, EngineWalksFoldersDepthFirstInInsertionOrder) {
    AlbumProject project;
    project.ClearTree();
    EXPECT_EQ(project.Root(), nullptr);
    AlbumProject::Node* root = project.AddFolder(nullptr, "R", AlbumFolder{"R/", {}, {}});
    EXPECT_EQ(project.AddFolder(nullptr, "Second root", AlbumFolder{}), nullptr);
    AlbumProject::Node* b = project.AddFolder(root, "B", AlbumFolder{"R/B/", {}, {}});
    project.AddFolder(root, "A", AlbumFolder{"R/A/", {}, {}});
    project.AddFolder(b, "B1", AlbumFolder{"R/B/B1/", {}, {}});

    std::vector<std::string> seen;
    const IAlbumTree& tree = project;
    Walk(tree, tree.Root(), seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"R+:R/", "B+:R/B/", "B1:R/B/B1/", "A:R/A/"}));
    EXPECT_EQ(tree.NextSibling(tree.Root()), nullptr);
    EXPECT_EQ(tree.FirstChild(nullptr), nullptr);
    EXPECT_EQ(tree.Data(nullptr), nullptr);
}

} // namespace
