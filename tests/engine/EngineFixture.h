/*
 * Builds an in-memory album tree for the engine to read, plus a test fixture that runs one
 * generation against it. TestNode owns its children and gives each node a folder path made of its
 * ancestors' paths plus its own text. TestAlbumTree hands those nodes to the engine as opaque
 * items. EngineTest prepares the folders and a one-template configuration in SetUp. A test then
 * writes its templates, builds a tree, adjusts the configuration if needed and calls Generate,
 * which makes the output folders, runs the engine and keeps its error text for the assertions.
 */
#pragma once
// A small album, template set and output folder on disk, driven through the
// engine's public interface only.

#include "engine/Vellumix.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace enginetest {

namespace fs = std::filesystem;

// A plain album tree: nodes with a text, an optional folder and children.
struct TestNode {
    // Name shown for the item; for a folder node it is also appended to FolderPath.
    std::string Text;
    // Null for an item without folder data, which the walk skips.
    std::unique_ptr<AlbumFolder> Folder;
    std::vector<std::unique_ptr<TestNode>> Children;
    // Non-owning back-pointer used by NextSibling; it is null only for the root.
    TestNode* Parent = nullptr;

    // FolderPath is the parent's path plus the text and "/": under a root "Trip/", child "Day1"
    // gets "Trip/Day1/", while the child of a node without folder data starts from "", as in
    // "Hidden/". The returned reference stays valid as more children are added, since each node
    // lives in its own heap allocation.
    TestNode& AddChild(const std::string& text, bool withFolder = true) {
        auto child = std::make_unique<TestNode>();
        child->Text = text;
        child->Parent = this;
        if (withFolder) {
            child->Folder = std::make_unique<AlbumFolder>();
            child->Folder->FolderPath = (Folder ? Folder->FolderPath : std::string()) + text + "/";
        }
        Children.push_back(std::move(child));
        return *Children.back();
    }

    // Photos named p0.jpg, p1.jpg, ... with pages p0.htm, ... and labels L0, ...
    void AddPhotos(int count, const std::string& prefix = "p") {
        // Requires Folder to be set. Numbering continues from the photos already there, so two
        // calls of AddPhotos(2) give p0 to p3 with labels L0 to L3. Images and ImagePaths each
        // grow by one entry per photo.
        for (int i = 0; i < count; ++i) {
            std::string base = prefix + std::to_string(Folder->Images.size());
            AlbumImage image;
            image.MainImgName = base + ".jpg";
            image.ThumbImgName = base + ".jpg";
            image.MainHtmlPage = base + ".htm";
            image.ImgLabel = "L" + base.substr(prefix.size());
            image.MainImgWidth = 640;
            image.MainImgHeight = 480;
            image.ThumbImgWidth = 120;
            image.ThumbImgHeight = 90;
            Folder->ImagePaths.push_back("/photos/" + base + ".jpg");
            Folder->Images.push_back(image);
        }
    }
};

// Implements IAlbumTree over TestNode objects; each AlbumTreeItem is a pointer to a node of this
// tree.
class TestAlbumTree : public IAlbumTree {
public:
    explicit TestAlbumTree(const std::string& rootName) {
        root_.Text = rootName;
        root_.Folder = std::make_unique<AlbumFolder>();
        // An empty root name gives an empty FolderPath, the case of an album root without a name.
        root_.Folder->FolderPath = rootName.empty() ? std::string() : rootName + "/";
    }
    TestNode& RootNode() { return root_; }

    AlbumTreeItem Root() const override { return &root_; }
    AlbumTreeItem FirstChild(AlbumTreeItem item) const override {
        const TestNode* node = Node(item);
        return node->Children.empty() ? nullptr : node->Children.front().get();
    }
    AlbumTreeItem NextSibling(AlbumTreeItem item) const override {
        const TestNode* node = Node(item);
        if (!node->Parent) return nullptr;
        const auto& siblings = node->Parent->Children;
        // Searches the parent's children in order for this node and returns the one after it; the
        // last child and the root give nullptr.
        for (size_t i = 0; i + 1 < siblings.size(); ++i)
            if (siblings[i].get() == node) return siblings[i + 1].get();
        return nullptr;
    }
    bool HasChildren(AlbumTreeItem item) const override { return !Node(item)->Children.empty(); }
    std::string Text(AlbumTreeItem item) const override { return Node(item)->Text; }
    const AlbumFolder* Data(AlbumTreeItem item) const override { return Node(item)->Folder.get(); }

private:
    // Items must come from this tree, because any pointer is read as a TestNode.
    static const TestNode* Node(AlbumTreeItem item) { return static_cast<const TestNode*>(item); }
    TestNode root_;
};

// Shorthand for tree.Root(), used by tests that call PrepareOutputFolders themselves.
inline AlbumTreeItem root(const IAlbumTree& tree) {
    return tree.Root();
}

// Lets unique_ptr free an engine through VX_DeleteVellumix.
struct EngineDeleter {
    void operator()(IVellumix* engine) const { VX_DeleteVellumix(engine); }
};
using Engine = std::unique_ptr<IVellumix, EngineDeleter>;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = FreshTestFolder("vellumix");
        fs::create_directories(TemplateDir());
        fs::create_directories(Output());
        // The program folder, holding an empty res/Borders, is then named to the engine through
        // KESTOR_HOME, set process-wide with overwrite.
        fs::create_directories(Program() + "res/Borders");
        ::setenv("KESTOR_HOME", Program().c_str(), 1);

        // TemplatePath ends in "/", so a template's own folder is TemplatePath plus its name, the
        // folder TemplateDir returns.
        config_.TemplatePath = (base_ / "templates").string() + "/";
        config_.OutputFolder = Output();
        config_.AlbumTitle = "My Album";
        config_.ThumbImgWidth = 160;
        TemplateInfo info1;
        info1.Name = "basic";
        // A 3 by 4 grid, which gives twelve items per index page.
        info1.RowItems = 3;
        info1.ColumnItems = 4;
        config_.Templates.push_back(info1);
        config_.TemplateIndex = 0;
    }
    void TearDown() override { fs::remove_all(base_); }

    std::string TemplateDir() const { return (base_ / "templates" / "basic").string() + "/"; }
    std::string Output() const { return (base_ / "out").string() + "/"; }
    std::string Program() const { return (base_ / "program").string() + "/"; }
    // Always the first template, whatever TemplateIndex says, so tests with an out-of-range index
    // still change the one installed template.
    TemplateInfo& Chosen() { return config_.Templates[0]; }

    void WriteTemplates(const std::string& index, const std::string& main,
                        const std::string* frame = nullptr) {
        WriteFileBytes(TemplateDir() + "index.htt", index);
        WriteFileBytes(TemplateDir() + "main.htt", main);
        // frame.htt is written only when given, and its presence switches generation into frame
        // mode.
        if (frame) WriteFileBytes(TemplateDir() + "frame.htt", *frame);
    }
    // A page's bytes, or a marker that names the page when it was not written.
    std::string Page(const std::string& relative) const {
        return Exists(relative) ? ReadFileBytes(Output() + relative)
                                : "<missing " + Output() + relative + ">";
    }
    bool Exists(const std::string& relative) const { return fs::exists(Output() + relative); }

    // Lists the output tree's files, relative, sorted.
    std::vector<std::string> OutputFiles() const {
        // Only regular files are listed, so the main and thumb folders made by
        // PrepareOutputFolders do not show up on their own.
        std::vector<std::string> files;
        for (auto& entry : fs::recursive_directory_iterator(Output()))
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), Output()).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    // The generation pipeline makes each folder's "main" and "thumb" folders
    // before the engine writes pages into them.
    void PrepareOutputFolders(const IAlbumTree& tree, AlbumTreeItem item) {
        if (const AlbumFolder* folder = tree.Data(item)) {
            const std::string& path = folder->FolderPath;
            // Drops the first path component, the album root's name: "Trip/Day1/" becomes "Day1/",
            // giving out/Day1/main and out/Day1/thumb, while "Trip/" and "" both map to the output
            // folder itself.
            size_t slash = path.find('/');
            std::string relative = slash == std::string::npos ? "" : path.substr(slash + 1);
            std::error_code ignored; // a test may have put a file in the way
            fs::create_directories(Output() + relative + "main", ignored);
            fs::create_directories(Output() + relative + "thumb", ignored);
        }
        // Recurses depth first, into the children of items without folder data as well.
        for (AlbumTreeItem child = tree.FirstChild(item); child; child = tree.NextSibling(child))
            PrepareOutputFolders(tree, child);
    }

    int Generate(const IAlbumTree& tree) {
        PrepareOutputFolders(tree, tree.Root());
        Engine engine(VX_CreateVellumix());
        // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that
        // returns int.
        EXPECT_TRUE(engine);
        EXPECT_EQ(engine->SetAlbum(&tree, &config_, &progress_), 0);
        int result = engine->Generate();
        // The error text is copied while the engine still exists, before it is deleted at the end
        // of the scope.
        errorText_ = engine->GetErrorText();
        return result;
    }

    fs::path base_;
    CKesConfig config_;
    // The engine updates this object during the run, and other threads read its atomic fields.
    GenerationProgress progress_;
    std::string errorText_;
};

} // namespace enginetest
