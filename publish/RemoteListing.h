#pragma once
// The files of one remote folder with their sizes, read from the text of an
// "MLSD" listing or, for servers without it, a Unix-style "LIST".

#include <cstdint>
#include <map>
#include <string>

namespace kestor {

// Regular files only, by name; folders, links and lines that do not parse
// are left out (a file left out is sent again, which is always safe).
std::map<std::string, std::uint64_t> ParseMlsdListing(const std::string& text);
std::map<std::string, std::uint64_t> ParseUnixListing(const std::string& text);

// A file size written in decimal digits only (no sign, no spaces, no more
// than 19 digits, so it fits); false for anything else.
bool ParseFileSize(const std::string& text, std::uint64_t& size);

} // namespace kestor
