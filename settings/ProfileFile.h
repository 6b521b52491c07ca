#pragma once
// A profile (INI) file read and written the way the classic private-profile
// functions do: "[Section]" lines and "key=value" lines, section and key
// names compared case-insensitively (ASCII), names and values trimmed of
// blanks, a value wrapped in matching single or double quotes taken without
// them, the first matching section and key winning. Lines the reader does not
// understand (comments among them) are kept as they are when the file is
// written back.

#include <string>
#include <vector>

namespace kestor {

class ProfileFile {
public:
    // Reads `path` when it exists; a missing or unreadable file is empty.
    explicit ProfileFile(std::string path);

    const std::string& Path() const { return path_; }

    // The value, or `fallback` when the section or key is missing.
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& fallback = std::string()) const;

    // The leading decimal number of the value (a "-" or "+" sign allowed;
    // text without digits reads as 0); `fallback` when the key is missing
    // or its value is empty. Values beyond the int range are clamped.
    int GetInt(const std::string& section, const std::string& key, int fallback) const;

    // Sets the key in place, or appends it to its section, or appends the
    // section. False (nothing changed) for names or values that cannot be
    // stored in one line: a line break, a "=" in the key, a "]" in the
    // section, or an empty name.
    bool SetString(const std::string& section, const std::string& key, const std::string& value);
    bool SetInt(const std::string& section, const std::string& key, int value);

    // Writes the file atomically, creating its folder when needed.
    bool Save() const;

private:
    struct Location {
        long sectionLine = -1; // the "[Section]" line, -1 when missing
        long keyLine = -1;     // the key's line, -1 when missing
        long insertLine = -1;  // where a new key of the section goes
    };

    Location Find(const std::string& section, const std::string& key) const;

    std::string path_;
    std::vector<std::string> lines_;
};

} // namespace kestor
