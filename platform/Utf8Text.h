#pragma once
// Text in Kestor is UTF-8. File names on this platform are bytes, so labels and
// paths may hold sequences that are not valid UTF-8, and some stored formats
// carry UTF-16; these helpers bring both to valid UTF-8.

#include <cstddef>
#include <string>

namespace kestor {

// Appends one code point as UTF-8.
void AppendUtf8(char32_t codePoint, std::string& out);

// Invalid UTF-8 sequences replaced by U+FFFD; valid text unchanged.
std::string RepairUtf8(const std::string& text);

// UTF-16 code units to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const char16_t* text, size_t length);

} // namespace kestor
