// Template expansion: script blocks, printdoc and the error report.

#include "EngineFixture.h"

namespace enginetest {
namespace {

// Checks how templates are expanded. Text outside KES_SCRIPT blocks passes through byte for byte,
// each block runs as script and its printdoc output takes its place, and failures produce a fixed
// error report. BlockTest runs each BlockCase as the index template over one photo. The other
// tests use EngineTest directly, and EngineObjectBasics calls the engine's C interface without a
// generation run.
struct BlockCase {
    const char* name;
    const char* templateText;
    const char* expectedPage;
};

// Only the exact tag opens a block, in any letter case. A space or an attribute before ">", or a
// missing closing tag, leaves the whole text as written. printdoc joins its arguments with no
// separator, a block's own value is dropped, and functions and variables carry over to later
// blocks.
const BlockCase kBlockCases[] = {
    {"NoBlocksCopiedByteForByte", "<html>\r\n<b>x</b> <\xC3\xA9> a<b\n</html>",
     "<html>\r\n<b>x</b> <\xC3\xA9> a<b\n</html>"},
    {"LowerCaseTags", "A<kes_script>printdoc('a', 1, true);</kes_script>B", "Aa1trueB"},
    {"MixedCaseTags", "<Kes_Script>printdoc(2+2)</KES_script>", "4"},
    {"TwoBlocksOnOneLine",
     "x<KES_SCRIPT>printdoc('1')</KES_SCRIPT> mid <KES_SCRIPT>printdoc('2')</KES_SCRIPT>y",
     "x1 mid 2y"},
    {"SpaceBeforeGreaterThanIsText", "<KES_SCRIPT >printdoc('no')</KES_SCRIPT>",
     "<KES_SCRIPT >printdoc('no')</KES_SCRIPT>"},
    {"AttributeIsText", "<KES_SCRIPT a=1>x</KES_SCRIPT>", "<KES_SCRIPT a=1>x</KES_SCRIPT>"},
    {"UnclosedTagIsText", "a<KES_SCRIPT>printdoc('x')", "a<KES_SCRIPT>printdoc('x')"},
    {"PrintdocWithoutArgumentsPrintsNothing", "[<KES_SCRIPT>printdoc()</KES_SCRIPT>]", "[]"},
    {"ResultValueIsIgnored", "[<KES_SCRIPT>'value'</KES_SCRIPT>]", "[]"},
    {"Utf8RoundTrip", "<KES_SCRIPT>printdoc('\xE2\x82\xAC', '\\u00e9')</KES_SCRIPT>",
     "\xE2\x82\xAC\xC3\xA9"},
    {"GlobalsPersistAcrossBlocks",
     "<KES_SCRIPT>function twice(x) { return x + x; } var n = 3;</KES_SCRIPT>"
     "<KES_SCRIPT>printdoc(twice('ab'), n)</KES_SCRIPT>",
     "abab3"},
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class BlockTest : public EngineTest, public ::testing::WithParamInterface<BlockCase> {};

// Besides the index case, the main page must be the plain text "photo", the state must be finished
// and the error text empty.
TEST_P(BlockTest, ExpandsTheIndexPage) {
    WriteTemplates(GetParam().templateText, "photo");
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(1);
    ASSERT_EQ(Generate(tree), 0) << errorText_;
    EXPECT_EQ(Page("index.htm"), GetParam().expectedPage);
    EXPECT_EQ(Page("main/p0.htm"), "photo");
    EXPECT_EQ(progress_.State.load(), kGenerationFinished);
    EXPECT_EQ(errorText_, "");
}

INSTANTIATE_TEST_SUITE_P(Templates, BlockTest, ::testing::ValuesIn(kBlockCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Twelve photos per page put the failing block on page 2: index1.htm.
std::string FailingOnSecondPage(const std::string& failingStatement) {
    std::string text;
    for (int line = 1; line < 10; ++line)
        text += "line " + std::to_string(line) + "\n";
    // CurrentIndexItem is 1 only on the second index page, so the first page runs the block
    // without reaching the statement.
    return text + "<KES_SCRIPT>if (Kesobj.CurrentIndexItem == 1) {\n  var x = 1;\n  " +
           failingStatement + "\n}</KES_SCRIPT>\n";
}

// The error stops the run on the second page: index.htm stays written and index1.htm is never
// created. A runtime error gives no line text or token, and the report shows both as (null).
TEST_F(EngineTest, RuntimeErrorReportsPageAndTemplateLine) {
    WriteTemplates(FailingOnSecondPage("undefinedFunction();"), "photo");
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(13);
    EXPECT_EQ(Generate(tree), -1);
    EXPECT_EQ(errorText_, "\n*** Error ***\nfilename : index1.htm\nline no: 12\nlinebuf : (null)\n"
                          "token : (null)\nmsg : undefinedFunction is not defined\n");
    EXPECT_EQ(progress_.State.load(), kGenerationFailed);
    EXPECT_TRUE(Exists("index.htm"));
    EXPECT_FALSE(Exists("index1.htm"));
}

// The report carries the line's text and the token where parsing stopped. Nothing is written,
// since the block fails on the first page.
TEST_F(EngineTest, SyntaxErrorReportsTheSourceLineAndToken) {
    WriteTemplates(FailingOnSecondPage("var = 5;"), "photo");
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(13);
    EXPECT_EQ(Generate(tree), -1);
    // A syntax error fails the block on the first page already.
    EXPECT_EQ(errorText_,
              "\n*** Error ***\nfilename : index.htm\nline no: 12\nlinebuf :   var = 5;\n"
              "token : = 5;\nmsg : missing variable name\n");
    EXPECT_FALSE(Exists("index.htm"));
}

TEST_F(EngineTest, ThrownValueIsReported) {
    WriteTemplates("<KES_SCRIPT>throw new Error('broken template');</KES_SCRIPT>", "photo");
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(1);
    EXPECT_EQ(Generate(tree), -1);
    EXPECT_NE(errorText_.find("filename : index.htm\nline no: 1\n"), std::string::npos)
        << errorText_;
    EXPECT_NE(errorText_.find("msg : broken template\n"), std::string::npos) << errorText_;
}

// Only index.htt exists. The missing main template fails the run with no error text and leaves the
// output empty.
TEST_F(EngineTest, MissingMainTemplateFailsWithoutText) {
    WriteFileBytes(TemplateDir() + "index.htt", "index");
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(2);
    EXPECT_EQ(Generate(tree), -1);
    EXPECT_EQ(errorText_, "");
    EXPECT_EQ(progress_.State.load(), kGenerationFailed);
    EXPECT_TRUE(OutputFiles().empty());
}

// Uses the engine through its C calls. Initialize succeeds with an empty error text. LoadTemplates
// accepts a null third template but returns -1 when the index template is missing. ProcessPage and
// Generate fail without a run or an album.
TEST_F(EngineTest, EngineObjectBasics) {
    VX_DeleteVellumix(nullptr); // ignored
    Engine engine(VX_CreateVellumix());
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->Initialize(), 0);
    EXPECT_STREQ(engine->GetErrorText(), "");
    // Without a generation run there is no script runtime to expand pages with.
    WriteTemplates("x", "y");
    EXPECT_EQ(engine->LoadTemplates((TemplateDir() + "index.htt").c_str(),
                                    (TemplateDir() + "main.htt").c_str(),
                                    (TemplateDir() + "frame.htt").c_str()),
              0);
    EXPECT_EQ(engine->ProcessPage(kVxIndexPage, (Output() + "index.htm").c_str()), -1);
    EXPECT_EQ(engine->LoadTemplates((TemplateDir() + "missing.htt").c_str(),
                                    (TemplateDir() + "main.htt").c_str(), nullptr),
              -1);
    engine->Cleanup();
    EXPECT_EQ(engine->Generate(), -1); // no album given
}

} // namespace
} // namespace enginetest
