/*
 * Tests SaveProject and LoadProject, which write an album tree to an XML project file and read it
 * back. Describe flattens a whole album into one string, so a round trip is checked by comparing
 * strings. Project wraps hand-written folder elements in the envelope the loader expects. The
 * tests cover escaping of odd characters, the empty album, failed writes that must leave an
 * existing file as it was, and failed loads that must leave the default empty album.
 */
#include "album/ProjectFile.h"

#include "album/AlbumProject.h"

#include "AlbumTestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace kestor;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Every folder, photo, label and comment, so two albums can be compared whole.
void Describe(const AlbumProject::Node& node, std::string& out) {
    const AlbumFolder& folder = node.Folder();
    // Pre-order: one bracket per folder, then one parenthesis per photo, then the children.
    out += "[" + node.Text() + "|" + folder.FolderPath + "]";
    for (size_t i = 0; i < folder.Images.size(); ++i)
        out += " (" + folder.ImagePaths[i] + "|" + folder.Images[i].ImgLabel + "|" +
               folder.Images[i].Comment + ")";
    for (size_t i = 0; i < node.ChildCount(); ++i)
        Describe(*node.Child(i), out);
}

std::string Describe(const AlbumProject& project) {
    std::string out;
    if (project.RootNode()) Describe(*project.RootNode(), out);
    // The total is added so that a wrong count also shows up as a difference.
    return out + " count=" + std::to_string(project.AlbumImageCount());
}

// Matches what a fresh project holds: the root "my album", an empty path, no photos and no
// children.
bool IsEmptyAlbum(const AlbumProject& project) {
    const AlbumProject::Node* root = project.RootNode();
    return root && root->Text() == "my album" && root->Folder().FolderPath.empty() &&
           root->ChildCount() == 0 && root->Folder().Images.empty() &&
           project.AlbumImageCount() == 0;
}

std::string Project(const std::string& folders) {
    return "<?xml version=\"1.0\"?>\n<kestor><kestorroot>" + folders + "</kestorroot></kestor>\n";
}

class ProjectFileTest : public ::testing::Test {
protected:
    // path_ is built after disk_ because members are set up in the order they are declared.
    ProjectFileTest() : disk_("projectfile"), path_(disk_.Path("album.kpj")) {}

    AlbumTestFolder disk_;
    std::string path_;
};

TEST_F(ProjectFileTest, RoundTripKeepsTreePhotosLabelsAndComments) {
    AlbumProject saved;
    saved.ClearTree();
    AlbumProject::Node* root = saved.AddFolder(nullptr, "Été", AlbumFolder{"Été/", {}, {}});
    // Quotes, ampersands and angle brackets in the folder and file names test escaping inside
    // attributes.
    saved.AddImages(root->Folder(), "/home/ann/Été & <Co>", {"a \"1\".jpg", "b'2'.JPG"});
    saved.SetComment(root->Folder(), 0,
                     "Sun & sea <3> \"quoted\" 'single'\nline two\ttab — ünïcödé");
    saved.SetLabel(root->Folder(), 1, "");
    AlbumProject::Node* day = saved.AddFolder(root, "Day 1", AlbumFolder{"Été/Day 1/", {}, {}});
    saved.AddImages(day->Folder(), "/p", {"c.jpg"});
    saved.SetLabel(day->Folder(), 0, std::string(3000, 'L')); // longer than any fixed buffer
    // A folder with no photos and no children must still round-trip.
    saved.AddFolder(day, "Empty", AlbumFolder{"Été/Day 1/Empty/", {}, {}});
    saved.AddFolder(root, "Day 2", AlbumFolder{"Été/Day 2/", {}, {}});

    ASSERT_TRUE(SaveProject(saved, path_));
    AlbumProject loaded;
    ASSERT_TRUE(LoadProject(loaded, path_));
    EXPECT_EQ(Describe(loaded), Describe(saved));
    // Two photos in the root and one in Day 1 give 3.
    EXPECT_EQ(loaded.AlbumImageCount(), 3u);

    // Only written when not empty; the label always is.
    std::string xml = ReadText(path_);
    EXPECT_EQ(xml.find("comment=\"\""), std::string::npos);
    EXPECT_NE(xml.find("label=\"\""), std::string::npos);
}

TEST_F(ProjectFileTest, EmptyAlbumSavesAnEmptyNameAndLoadsAsANamelessRoot) {
    AlbumProject empty;
    ASSERT_TRUE(SaveProject(empty, path_));
    // The default root's empty path is saved as an empty name. It loads back as an empty text with
    // the path "/".
    EXPECT_NE(ReadText(path_).find("<folder name=\"\""), std::string::npos);

    AlbumProject loaded;
    ASSERT_TRUE(LoadProject(loaded, path_));
    EXPECT_EQ(loaded.RootNode()->Text(), "");
    EXPECT_EQ(loaded.RootNode()->Folder().FolderPath, "/");
    EXPECT_EQ(loaded.RootNode()->ChildCount(), 0u);
}

TEST_F(ProjectFileTest, SavingFailsWithoutRootOrWhenTheFileCannotBeWritten) {
    AlbumProject project;
    std::string blocker = disk_.Path("plain-file");
    WriteText(blocker, "a file, not a folder");
    // The parent path is a plain file, so nothing can be created beneath it.
    EXPECT_FALSE(SaveProject(project, blocker + "/a.kpj"));

    // A failed save leaves the old project as it was.
    WriteText(path_, "old project");
    // A path ending in a slash cannot be written as a file, and after ClearTree there is no root
    // to save; neither attempt may touch the old file.
    EXPECT_FALSE(SaveProject(project, path_ + "/"));
    project.ClearTree();
    EXPECT_FALSE(SaveProject(project, path_));
    EXPECT_EQ(ReadText(path_), "old project");
}

TEST_F(ProjectFileTest, MissingLabelAndCommentLoadEmptyAndOnlyTheFirstRootIsRead) {
    WriteText(path_, Project("<folder name=\"First\"><file name=\"/p/a.jpg\"/>"
                             "<file name=\"/p/b.jpg\" label=\"B\" comment=\"c\"/></folder>"
                             "<folder name=\"Second\"><file name=\"/p/z.jpg\"/></folder>"));
    AlbumProject project;
    ASSERT_TRUE(LoadProject(project, path_));
    // Only the first root is read, and its path is its name plus a slash. A missing label or
    // comment loads as empty.
    EXPECT_EQ(Describe(project), "[First|First/] (/p/a.jpg||) (/p/b.jpg|B|c) count=2");
}

TEST_F(ProjectFileTest, EveryFailedLoadLeavesTheEmptyAlbum) {
    std::string deep;
    // 2000 nested folders, each holding a photo, which the loader must refuse.
    for (int i = 0; i < 2000; ++i)
        deep += "<folder name=\"d\"><file name=\"/p/a.jpg\"/>";
    for (int i = 0; i < 2000; ++i)
        deep += "</folder>";
    const std::pair<const char*, std::string> cases[] = {
        {"not xml", "this is no project <"},
        {"no kestorroot/folder", "<?xml version=\"1.0\"?><kestor><folder name=\"a\"/></kestor>"},
        {"other element name", Project("<folder name=\"R\"><Folder name=\"S\"/></folder>")},
        {"root without name", Project("<folder><file name=\"/p/a.jpg\"/></folder>")},
        {"file without name", Project("<folder name=\"R\"><file label=\"x\"/></folder>")},
        {"subfolder without name", Project("<folder name=\"R\"><folder/></folder>")},
        {"subfolder ..", Project("<folder name=\"R\"><folder name=\"..\"/></folder>")},
        {"subfolder .", Project("<folder name=\"R\"><folder name=\".\"/></folder>")},
        {"subfolder empty", Project("<folder name=\"R\"><folder name=\"\"/></folder>")},
        {"subfolder a/b", Project("<folder name=\"R\"><folder name=\"a/b\"/></folder>")},
        {"subfolder a\\b", Project("<folder name=\"R\"><folder name=\"a\\b\"/></folder>")},
        {"root ..", Project("<folder name=\"..\"/>")},
        {"nested beyond any path", Project(deep)},
    };
    for (const auto& [what, xml] : cases) {
        WriteText(path_, xml);
        AlbumProject project;
        // Importing first gives the project a non-default state, so the reset on failure can be
        // seen.
        project.ImportFolder(disk_.Path(), false);
        // A good part before the failure must not survive either.
        EXPECT_FALSE(LoadProject(project, path_)) << what;
        EXPECT_TRUE(IsEmptyAlbum(project)) << what << ": " << Describe(project);
    }
    AlbumProject project;
    // A missing file also fails and leaves the empty album.
    EXPECT_FALSE(LoadProject(project, disk_.Path("missing.kpj")));
    EXPECT_TRUE(IsEmptyAlbum(project));
}

} // namespace
