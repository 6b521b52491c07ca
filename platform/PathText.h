#pragma once
// Small text helpers for folder paths and user input.

#include <string>

// Folder paths that are joined by concatenation always end with "/".
std::string EnsureTrailingSeparator(const std::string& folder);

// Leading and trailing blanks (space, tab, CR, LF) removed.
std::string Trim(const std::string& text);

// ASCII letters lower-cased; other bytes (UTF-8 included) kept as they are.
std::string AsciiLower(const std::string& text);

// The text after the last "/", or the whole text when there is none.
std::string FileNameOf(const std::string& path);
