#pragma once
// Text crossing into and out of the script engine is UTF-8. File names on this
// platform are bytes, so labels and paths may hold sequences that are not valid
// UTF-8; they are repaired rather than failing the whole page.

#include <string>

// Invalid UTF-8 sequences replaced by U+FFFD; valid text unchanged.
std::string RepairUtf8(const std::string& text);

// UTF-16 (as the engine reports source lines) to UTF-8; unpaired surrogates
// become U+FFFD.
std::string Utf16ToUtf8(const char16_t* text, size_t length);
