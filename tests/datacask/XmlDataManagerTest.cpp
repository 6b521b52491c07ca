/*
 * Drives the XML implementation of IDataManager through its C-style interface: nodes are numeric
 * DataNode handles, 0 means no node, and calls return 0 on success. Tests build and save a
 * document, reload it, and walk it by path and by child index. They also check how bad files,
 * released handles and short buffers are reported. Each test works in its own fresh folder, which
 * TearDown removes.
 */
#include "datacask/DataManager.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Lets unique_ptr release a manager through DeleteDataManager, so every exit path of a test frees
// it.
struct ManagerDeleter {
    void operator()(IDataManager* m) const { DeleteDataManager(m); }
};
using Manager = std::unique_ptr<IDataManager, ManagerDeleter>;

Manager NewManager() {
    return Manager(CreateDataManager(nullptr));
}

class XmlDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshTestFolder("datacask");
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode writes the text byte for byte; the full path is returned for LoadFile.
    std::string Write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // "<missing>" marks a failed lookup, so it stays distinct from an attribute that exists but is
    // empty.
    static std::string Attribute(IDataManager& m, DataNode node, const char* name) {
        TextBuffer text;
        if (m.GetAttributeText(node, 0, name, &text) != 0) return "<missing>";
        return text.str();
    }
    // size goes in as the buffer's capacity; the name is returned only when the call succeeds.
    static std::string Name(IDataManager& m, DataNode node) {
        char buffer[64];
        uint32_t size = sizeof buffer;
        if (m.GetName(node, buffer, &size) != 0) return "<none>";
        return buffer;
    }

    fs::path dir_;
};

TEST_F(XmlDataManagerTest, BuildsSavesAndReloadsADocument) {
    Manager m = NewManager();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->CreateDocument("kestor"), 0);
    // With no path, SelectNode gives the root element "kestor", under which the rest is built.
    DataNode root = m->SelectNode(nullptr);
    ASSERT_NE(root, 0u);
    DataNode holder = 0, folder = 0, file = 0;
    ASSERT_EQ(m->AddChild(root, "kestorroot", &holder), 0);
    ASSERT_EQ(m->AddChild(holder, "folder", &folder), 0);
    ASSERT_EQ(m->SetAttribute(folder, 0, "name", kDataText, 4, "Trip"), 0);
    ASSERT_EQ(m->AddChild(folder, "file", &file), 0);
    // UTF-8 text and the characters XML must escape, to check that they survive a save and a
    // reload unchanged.
    const std::string label = "Caf\xC3\xA9 <&> \"quoted\"";
    ASSERT_EQ(m->SetAttribute(file, 0, "label", kDataText, label.size(), label.c_str()), 0);
    // A zero-length value is stored as an attribute and reloads as "" rather than as missing.
    ASSERT_EQ(m->SetAttribute(file, 0, "comment", kDataText, 0, ""), 0);
    std::string path = (dir_ / "p.kpj").string();
    ASSERT_EQ(m->SaveFile(path.c_str()), 0);

    std::string text = ReadFileBytes(path);
    // rfind from position 0 is a starts-with test: the file must open with the UTF-8 XML
    // declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;

    Manager r = NewManager();
    ASSERT_EQ(r->LoadFile(path.c_str()), 0);
    // The path begins with the root element's own name.
    DataNode f = r->SelectNode("kestor/kestorroot/folder");
    ASSERT_NE(f, 0u);
    EXPECT_EQ(Attribute(*r, f, "name"), "Trip");
    // Starts at 99 so the test sees GetChildCount overwrite it.
    uint32_t count = 99;
    ASSERT_EQ(r->GetChildCount(f, 0, &count, 0), 0);
    EXPECT_EQ(count, 1u);
    DataNode child = r->GetChild(f, 0);
    EXPECT_EQ(Name(*r, child), "file");
    EXPECT_EQ(Attribute(*r, child, "label"), label);
    EXPECT_EQ(Attribute(*r, child, "comment"), "");
    EXPECT_EQ(Attribute(*r, child, "name"), "<missing>");
    EXPECT_EQ(r->GetChild(f, 1), 0u);
}

TEST_F(XmlDataManagerTest, SelectNodeFollowsElementNamesFromTheRoot) {
    std::string path = Write("s.xml", "<StyleConfig><Other/><PredefinedVariableZone><MainImage/>"
                                      "</PredefinedVariableZone></StyleConfig>");
    Manager m = NewManager();
    ASSERT_EQ(m->LoadFile(path.c_str()), 0);
    EXPECT_NE(m->SelectNode("StyleConfig/PredefinedVariableZone"), 0u);
    EXPECT_EQ(Name(*m, m->SelectNode("StyleConfig")), "StyleConfig");
    // An empty path selects the root element, as nullptr does.
    EXPECT_EQ(Name(*m, m->SelectNode("")), "StyleConfig");
    // The first name must match the root element; a wrong root fails even when the rest of the
    // path exists.
    EXPECT_EQ(m->SelectNode("Wrong/PredefinedVariableZone"), 0u);
    EXPECT_EQ(m->SelectNode("StyleConfig/Missing"), 0u);
    // Names are compared exactly, case included.
    EXPECT_EQ(m->SelectNode("styleconfig/PredefinedVariableZone"), 0u);
}

TEST_F(XmlDataManagerTest, ChildrenAreElementsInDocumentOrder) {
    // Text, a comment and elements are mixed; only the three elements count as children, with
    // indexes 0 to 2.
    std::string path = Write("c.xml", "<r>text<a/><!-- note --><b/>more<c/></r>");
    Manager m = NewManager();
    ASSERT_EQ(m->LoadFile(path.c_str()), 0);
    DataNode r = m->SelectNode(nullptr);
    uint32_t count = 0;
    ASSERT_EQ(m->GetChildCount(r, 0, &count, 0), 0);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(Name(*m, m->GetChild(r, 0)), "a");
    EXPECT_EQ(Name(*m, m->GetChild(r, 1)), "b");
    EXPECT_EQ(Name(*m, m->GetChild(r, 2)), "c");
    EXPECT_EQ(m->GetChild(r, 3), 0u);
    // Indexes past the end, or negative ones, give 0.
    EXPECT_EQ(m->GetChild(r, -1), 0u);
}

TEST_F(XmlDataManagerTest, MalformedOrMissingFilesFailToLoad) {
    Manager m = NewManager();
    // The closing tag does not match the open kestorroot element.
    EXPECT_NE(m->LoadFile(Write("bad.xml", "<kestor><kestorroot></kestor>").c_str()), 0);
    EXPECT_NE(m->LoadFile(Write("empty.xml", "").c_str()), 0);
    EXPECT_NE(m->LoadFile((dir_ / "missing.xml").string().c_str()), 0);
    // After the failed loads the manager holds no document, so even the root cannot be selected.
    EXPECT_EQ(m->SelectNode(nullptr), 0u);
}

TEST_F(XmlDataManagerTest, ReleasedHandlesAreInvalid) {
    Manager m = NewManager();
    ASSERT_EQ(m->CreateDocument("r"), 0);
    DataNode r = m->SelectNode(nullptr);
    DataNode a = 0;
    ASSERT_EQ(m->AddChild(r, "a", &a), 0);
    // The first release succeeds; after it, every call rejects the handle, including a second
    // release.
    EXPECT_EQ(m->ReleaseNode(a), 0);
    EXPECT_NE(m->ReleaseNode(a), 0);
    EXPECT_EQ(Name(*m, a), "<none>");
    EXPECT_NE(m->SetAttribute(a, 0, "x", kDataText, 1, "1"), 0);
    EXPECT_EQ(m->GetChild(a, 0), 0u);
    // Handle 0 and a handle never handed out are rejected too.
    EXPECT_NE(m->ReleaseNode(0), 0);
    EXPECT_NE(m->ReleaseNode(12345), 0);
}

TEST_F(XmlDataManagerTest, BuffersTooSmallReportTheSizeNeeded) {
    std::string longValue(3000, 'x');
    std::string path = Write("long.xml", "<r v=\"" + longValue + "\"/>");
    Manager m = NewManager();
    ASSERT_EQ(m->LoadFile(path.c_str()), 0);
    DataNode r = m->SelectNode(nullptr);
    char buffer[1024];
    uint32_t size = sizeof buffer;
    EXPECT_NE(m->GetAttribute(r, 0, "v", kDataText, &size, buffer), 0);
    // 3001 is the 3000 characters plus the terminating NUL; the 1024-byte buffer fails and reports
    // that need.
    EXPECT_EQ(size, 3001u);
    // The text sink takes values of any length whole.
    EXPECT_EQ(Attribute(*m, r, "v"), longValue);
    char small[1];
    uint32_t nameSize = sizeof small;
    // The root's name "r" needs two bytes with its NUL, one more than the buffer holds.
    EXPECT_NE(m->GetName(r, small, &nameSize), 0);
    nameSize = sizeof buffer;
    // A null buffer with a nonzero size fails with -1 specifically.
    ASSERT_EQ(m->GetAttribute(r, 0, "v", kDataText, &nameSize, nullptr), -1);
}

TEST_F(XmlDataManagerTest, SavingToAnUnwritablePathFails) {
    Manager m = NewManager();
    EXPECT_NE(m->SaveFile((dir_ / "x.xml").string().c_str()), 0); // no document yet
    ASSERT_EQ(m->CreateDocument("r"), 0);
    // Missing parent folders are not created, so the save fails.
    EXPECT_NE(m->SaveFile((dir_ / "no" / "such" / "x.xml").string().c_str()), 0);
}

} // namespace
