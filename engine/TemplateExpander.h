#pragma once
// Expands a page template: text is copied byte for byte, and every script block
//   <KES_SCRIPT>script</KES_SCRIPT>     (tag names in any letter case)
// is replaced by what its script printed. The opening tag must be exactly that:
// no spaces, no attributes; anything else, or an opening tag without a closing
// one, is ordinary text.

#include <functional>
#include <string>

namespace kestor {

// Runs one block's script (text, length, the template line of its opening tag
// counted from 1) and appends its output to `page`; false fails the page.
using BlockRunner =
    std::function<bool(const char* script, size_t length, unsigned firstLine, std::string& page)>;

// Returns false as soon as a block fails; `page` then holds a partial page.
bool ExpandTemplate(const std::string& text, std::string& page, const BlockRunner& runBlock);

} // namespace kestor
