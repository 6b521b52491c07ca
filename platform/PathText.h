#pragma once
// Small text helpers for folder paths and user input.

#include <string>

namespace kestor {

// Folder paths that are joined by concatenation always end with "/".
std::string EnsureTrailingSeparator(const std::string& folder);

// Leading and trailing blanks (space, tab, CR, LF) removed.
std::string Trim(const std::string& text);

// ASCII letters lower-cased; other bytes (UTF-8 included) kept as they are.
std::string AsciiLower(const std::string& text);

// The text after the last "/", or the whole text when there is none.
std::string FileNameOf(const std::string& path);

// The file name without its last extension: "/a/b.c.jpg" -> "b.c".
std::string FileStemOf(const std::string& path);

// The absolute path with links and "." / ".." resolved as far as the path
// exists, without a trailing "/" (except for "/" itself).
std::string ResolvedPath(const std::string& path);

// True when `path` lies below `folder` at any depth (a folder is not below
// itself). Both are taken as given: resolve them first (ResolvedPath).
bool IsPathInside(const std::string& path, const std::string& folder);

} // namespace kestor
