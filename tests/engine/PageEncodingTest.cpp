// Pages are written in the album's character set; characters it cannot hold
// become numeric character references.

#include "EngineFixture.h"

namespace enginetest {
namespace {

// A page's expected bytes for one value of the CharSet property.
struct CharsetCase {
    const char* name;
    const char* charset;
    const char* expected;
};

void PrintTo(const CharsetCase& c, std::ostream* os) {
    *os << c.name;
}

// "café € 日本" from the template text, "é" again from a script.
const char kPage[] = "caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC "
                     "<KES_SCRIPT>printdoc('\\u00e9')</KES_SCRIPT>";

// UTF-8, an empty name and a name the engine does not know all leave the text as UTF-8. Otherwise,
// each character the set cannot hold becomes a decimal reference: in Latin-1, é fits, but € and
// the two kanji become &#8364;, &#26085; and &#26412;. The ISO-2022-JP case checks that the switch
// into the Japanese set is closed by an escape back before the text that follows.
const CharsetCase kCharsetCases[] = {
    {"Utf8", "utf-8", "caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9"},
    {"NoCharset", "", "caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9"},
    {"Latin1", "iso-8859-1", "caf\xE9 &#8364; &#26085;&#26412; \xE9"},
    {"Windows1252", "windows-1252", "caf\xE9 \x80 &#26085;&#26412; \xE9"},
    {"ShiftJis", "shift-jis", "caf&#233; &#8364; \x93\xFA\x96{ &#233;"},
    {"Iso2022JpEndsEachShift", "iso-2022-jp", "caf&#233; &#8364; \x1B$BF|K\\\x1B(B &#233;"},
    {"UnknownNameStaysUtf8", "x-user-defined",
     "caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9"},
};

class PageEncodingTest : public EngineTest, public ::testing::WithParamInterface<CharsetCase> {};

TEST_P(PageEncodingTest, WritesThePageInTheAlbumsCharacterSet) {
    WriteTemplates(kPage, "photo");
    // The CharSet property picks the encoding, and the script's é goes through it like the
    // template text.
    config_.Properties["CharSet"] = GetParam().charset;
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(1);
    ASSERT_EQ(Generate(tree), 0) << errorText_;
    EXPECT_EQ(Page("index.htm"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Charsets, PageEncodingTest, ::testing::ValuesIn(kCharsetCases),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace enginetest
