/*
 * Scans a template once, copying ordinary bytes to the page and handing each recognised script
 * block to the caller's runner, whose output takes the block's place. A block is recognised only
 * at a '<' whose '>' lies within the search window and whose tag name matches exactly, ignoring
 * case. Its end is the first closing tag after it. Line numbers passed to the runner come from
 * counting line feeds in both the copied text and the consumed scripts.
 */
#include "TemplateExpander.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kestor {

namespace {

constexpr char kTagName[] = "KES_SCRIPT";
constexpr char kClosingTag[] = "</KES_SCRIPT>";
constexpr size_t kClosingTagLength = sizeof kClosingTag - 1;
// An opening tag longer than this is never a script tag, which bounds the work done at each '<' of
// ordinary text.
constexpr size_t kTagSearchWindow = 32;

bool EqualsIgnoringCase(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        // Each char goes through unsigned char because toupper is undefined for negative values
        // other than EOF.
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Position of the ">" closing a tag opened at `open`, searched among the next
// 32 characters; npos when there is none.
size_t FindTagEnd(const std::string& text, size_t open) {
    size_t last = std::min(text.size(), open + 1 + kTagSearchWindow);
    for (size_t i = open + 1; i < last; ++i)
        if (text[i] == '>') return i;
    return std::string::npos;
}

bool IsScriptTag(const std::string& text, size_t open, size_t close) {
    size_t nameLength = close - open - 1;
    return nameLength == std::strlen(kTagName) &&
           EqualsIgnoringCase(text.data() + open + 1, kTagName, nameLength);
}

size_t FindClosingTag(const std::string& text, size_t from) {
    if (text.size() < kClosingTagLength) return std::string::npos;
    for (size_t i = from; i + kClosingTagLength <= text.size(); ++i)
        if (text[i] == '<' && EqualsIgnoringCase(text.data() + i, kClosingTag, kClosingTagLength))
            return i;
    return std::string::npos;
}

struct Block {
    size_t scriptBegin = 0;
    size_t scriptEnd = 0;
    size_t end = 0; // just past the closing tag
};

// The script block opening at `open`, if there is one.
bool FindBlock(const std::string& text, size_t open, Block& block) {
    size_t tagEnd = FindTagEnd(text, open);
    if (tagEnd == std::string::npos || !IsScriptTag(text, open, tagEnd)) return false;
    // Searched from the opening tag on, so the first closing tag after it ends the block; an
    // opening tag inside a script is just script text, and blocks cannot nest.
    size_t closing = FindClosingTag(text, open);
    if (closing == std::string::npos || closing < tagEnd) return false;
    block.scriptBegin = tagEnd + 1;
    block.scriptEnd = closing;
    block.end = closing + kClosingTagLength;
    return true;
}

} // namespace

bool ExpandTemplate(const std::string& text, std::string& page, const BlockRunner& runBlock) {
    unsigned lineFeeds = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        Block block;
        if (c == '<' && FindBlock(text, i, block)) {
            const char* script = text.data() + block.scriptBegin;
            size_t length = block.scriptEnd - block.scriptBegin;
            if (!runBlock(script, length, lineFeeds + 1, page)) return false;
            lineFeeds += static_cast<unsigned>(std::count(script, script + length, '\n'));
            i = block.end;
            continue;
        }
        // A '<' that starts no block is copied like any other byte.
        if (c == '\n') ++lineFeeds;
        page += c;
        ++i;
    }
    return true;
}

} // namespace kestor
