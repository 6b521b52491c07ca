// Styles and resources: border values reaching Vars, the style sheet, the
// border image folders and the template's "res" folder in the output tree.

#include "EngineFixture.h"

namespace enginetest {
namespace {

// Checks how a chosen style reaches the output. Border values from the style's XML description
// appear in Kesobj.Vars, the sheet is copied to res/styles.css, only the border folders in use are
// copied under res/border, and the template's res folder is copied without dot folders.
// StyleTest's SetUp lays out a style named blue, two border folders under the program's
// res/Borders and a template res tree. It also sets an index template that prints Vars as
// name=value pairs. Each test then writes a description with WriteDescription and generates a
// small album.
const char kVarsLine[] =
    "<KES_SCRIPT>var v = Kesobj.Vars, k = []; for (var p in v) k.push(p + '=' + v[p]);"
    "printdoc(k.join(';'))</KES_SCRIPT>";

// Fixture for every test below. SetUp calls EngineTest::SetUp before writing its files into the
// fixture's folders.
class StyleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        WriteTemplates(kVarsLine, "photo");
        config_.StyleName = "blue";
        config_.Properties = {{"CharSet", "utf-8"}};
        WriteFileBytes(StyleDir() + "blue.css", "body { color: blue; }");
        WriteFileBytes(StyleDir() + "blue/bg.png", "png");
        WriteFileBytes(Program() + "res/Borders/frame1/corner.gif", "gif");
        WriteFileBytes(Program() + "res/Borders/frame2/edge.gif", "gif");
        WriteFileBytes(TemplateDir() + "res/up.gif", "up");
        WriteFileBytes(TemplateDir() + "res/js/nav.js", "js");
        // A dot folder in the template's res tree, which the copy is expected to leave out.
        WriteFileBytes(TemplateDir() + "res/.svn/entries", "svn");
    }
    std::string StyleDir() const { return TemplateDir() + "styles/"; }
    // Wraps the given border elements in the root and zone elements and writes them as
    // styles/blue.xml, the name that matches StyleName.
    void WriteDescription(const std::string& zone) {
        WriteFileBytes(StyleDir() + "blue.xml", "<StyleConfig><PredefinedVariableZone>" + zone +
                                                    "</PredefinedVariableZone></StyleConfig>");
    }
    int GenerateOnePhoto() {
        TestAlbumTree tree("Root");
        tree.RootNode().AddPhotos(1);
        return Generate(tree);
    }
};

// Size keeps only its leading digits, so "3px" gives 3 and "px3" gives 0. Both images name frame1
// and the folder is copied once; frame2, which no border names, is not copied.
TEST_F(StyleTest, BorderValuesReachVarsAndOneSharedBorderFolderIsCopied) {
    WriteDescription("<MainImage><Border Name=\"frame1\" Size=\"3px\" Color=\"red\" "
                     "Style=\"solid\"/></MainImage>"
                     "<ThumbImage><Border Name=\"frame1\" Size=\"px3\"/></ThumbImage>");
    ASSERT_EQ(GenerateOnePhoto(), 0) << errorText_;
    // Color and Style count only for "border_none".
    EXPECT_EQ(Page("index.htm"),
              "CharSet=utf-8;Style=blue;MainImageBorderPath=border/frame1/;MainImageBorderSize=3;"
              "MainImageBorderColor=;MainImageBorderStyle=;ThumbImageBorderPath=border/frame1/;"
              "ThumbImageBorderSize=0;ThumbImageBorderColor=;ThumbImageBorderStyle=");
    EXPECT_EQ(Page("res/border/frame1/corner.gif"), "gif");
    EXPECT_FALSE(Exists("res/border/frame2"));
}

// Names compare without regard to case, so BORDER_NONE carries its Color and Style. The unknown
// Other element is ignored. Of the two thumb borders the later one is kept: frame1 with Size 5.
TEST_F(StyleTest, BorderNoneInAnyCaseCarriesColorAndStyle) {
    WriteFileBytes(Program() + "res/Borders/BORDER_NONE/x.gif", "x");
    WriteDescription(
        "<Other/><MainImage><Border Name=\"BORDER_NONE\" Size=\"2\" Color=\"#fff\" "
        "Style=\"dotted\"/></MainImage>"
        "<ThumbImage><Border Name=\"frame2\" Size=\"1\"/><Border Name=\"frame1\" Size=\"5\"/>"
        "</ThumbImage>");
    ASSERT_EQ(GenerateOnePhoto(), 0) << errorText_;
    EXPECT_EQ(Page("index.htm"),
              "CharSet=utf-8;Style=blue;MainImageBorderPath=border/BORDER_NONE/;"
              "MainImageBorderSize=2;MainImageBorderColor=#fff;MainImageBorderStyle=dotted;"
              "ThumbImageBorderPath=border/frame1/;ThumbImageBorderSize=5;ThumbImageBorderColor=;"
              "ThumbImageBorderStyle=");
    EXPECT_TRUE(Exists("res/border/BORDER_NONE/x.gif"));
    EXPECT_TRUE(Exists("res/border/frame1/corner.gif"));
}

// A 100-character Color comes out as its first 63 characters.
TEST_F(StyleTest, LongStyleTextsAreCut) {
    std::string longColor(100, 'c');
    WriteFileBytes(Program() + "res/Borders/border_none/x.gif", "x");
    WriteDescription("<MainImage><Border Name=\"border_none\" Size=\"1\" Color=\"" + longColor +
                     "\" Style=\"s\"/></MainImage>");
    ASSERT_EQ(GenerateOnePhoto(), 0) << errorText_;
    EXPECT_NE(Page("index.htm").find("MainImageBorderColor=" + std::string(63, 'c') + ";"),
              std::string::npos);
}

// An empty file, a description without the zone element, and XML that doesn't parse all leave only
// CharSet and Style in Vars, and the run still succeeds.
TEST_F(StyleTest, UnreadableDescriptionMeansNoBorderValues) {
    for (const char* description : {"", "<StyleConfig><Wrong/></StyleConfig>", "<broken"}) {
        WriteFileBytes(StyleDir() + "blue.xml", description);
        ASSERT_EQ(GenerateOnePhoto(), 0) << errorText_;
        EXPECT_EQ(Page("index.htm"), "CharSet=utf-8;Style=blue") << description;
    }
    // A border without its required Size spoils the whole description.
    WriteDescription("<MainImage><Border Name=\"frame1\"/></MainImage>");
    ASSERT_EQ(GenerateOnePhoto(), 0) << errorText_;
    EXPECT_EQ(Page("index.htm"), "CharSet=utf-8;Style=blue");
}

// With no style chosen, both the Style entry and the sheet are absent, yet the template's own res
// files are still copied.
TEST_F(StyleTest, NoStyleChosenLeavesOnlyTheVariables) {
    config_.StyleName.clear();
    ASSERT_EQ(GenerateOnePhoto(), 0) << errorText_;
    EXPECT_EQ(Page("index.htm"), "CharSet=utf-8");
    EXPECT_FALSE(Exists("res/styles.css"));
    EXPECT_TRUE(Exists("res/up.gif"));
}

// A border whose folder is missing under res/Borders fails the run with -1 and an empty error
// text, before index.htm is written.
TEST_F(StyleTest, MissingBorderFolderFailsBeforeAnyPage) {
    WriteDescription("<MainImage><Border Name=\"nosuch\" Size=\"1\"/></MainImage>");
    EXPECT_EQ(GenerateOnePhoto(), -1);
    EXPECT_EQ(errorText_, "");
    EXPECT_FALSE(Exists("index.htm"));
}

TEST_F(StyleTest, ResourcesAreCopiedWithoutDotFoldersAndTheSheetReplaced) {
    WriteDescription("<MainImage><Border Name=\"frame1\" Size=\"1\"/></MainImage>");
    // An older styles.css already in the output is expected to be overwritten by the style's
    // sheet.
    WriteFileBytes(Output() + "res/styles.css", "old sheet");
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(1);
    tree.RootNode().AddChild("Sub").AddPhotos(1);
    ASSERT_EQ(Generate(tree), 0) << errorText_;
    EXPECT_EQ(Page("res/up.gif"), "up");
    EXPECT_EQ(Page("res/js/nav.js"), "js");
    EXPECT_FALSE(Exists("res/.svn"));
    EXPECT_EQ(Page("res/styles.css"), "body { color: blue; }");
    // The style's folder of the same name lands beside the sheet as res/blue.
    EXPECT_EQ(Page("res/blue/bg.png"), "png");
    EXPECT_FALSE(Exists("Sub/res")); // one "res" folder for the whole album
}

// With no sheet for the style "missing", the root's index.htm is still written but Sub's page is
// not. The resource copy therefore comes after the root pages, and its failure stops the run
// before the sub-folders.
TEST_F(StyleTest, ResourceCopyFailureFailsTheRunAfterTheRootPages) {
    config_.StyleName = "missing"; // no sheet to copy
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(1);
    tree.RootNode().AddChild("Sub").AddPhotos(1);
    EXPECT_EQ(Generate(tree), -1);
    EXPECT_EQ(progress_.State.load(), kGenerationFailed);
    EXPECT_TRUE(Exists("index.htm"));
    EXPECT_FALSE(Exists("Sub/index.htm"));
}

} // namespace
} // namespace enginetest
