/*
 * Keeps a profile file as its list of lines and edits them in memory until Save writes them all
 * back. Every lookup and edit goes through Find, which locates the first matching section and,
 * within it, the first matching key. Lines that are neither sections nor keys are never touched.
 * Lines ending in "\r\n" are read as plain lines and written back ending in "\n".
 */
#include "settings/ProfileFile.h"

#include "platform/AtomicFile.h"
#include "platform/PathText.h"

#include <climits>
#include <utility>

namespace kestor {

namespace {

const char kUtf8Bom[] = "\xEF\xBB\xBF";

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    // Skips the kUtf8Bom prefix when present; Save does not write it back.
    size_t start = text.compare(0, 3, kUtf8Bom) == 0 ? 3 : 0;
    // A final "\n" adds no empty line: "a\n" gives {"a"}, while "a\n\nb" gives {"a", "", "b"}.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The section name of a "[Section]" line; false for other lines.
bool ParseSectionLine(const std::string& line, std::string& name) {
    std::string text = Trim(line);
    if (text.empty() || text.front() != '[') return false;
    size_t close = text.find(']');
    // A missing "]" takes the rest of the line: "[Settings" gives "Settings".
    name = Trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

// The key and raw value of a "key=value" line; false for other lines.
bool ParseKeyLine(const std::string& line, std::string& key, std::string& value) {
    // Splits at the first "=", so the value may contain more: "a=b=c" gives key "a" and value
    // "b=c".
    size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    key = Trim(line.substr(0, equals));
    value = Trim(line.substr(equals + 1));
    return !key.empty();
}

std::string Unquoted(const std::string& value) {
    // Quotes are stripped only when both ends match: 'x' gives x, while "x' is kept as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool SameName(const std::string& a, const std::string& b) {
    return AsciiLower(a) == AsciiLower(b);
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Reads digits up to the first non-digit: "12px" gives 12 and "abc" gives 0. Leading blanks are
// not skipped, but values arrive already trimmed.
int ParseLeadingInt(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        number = number * 10 + (text[i] - '0');
        // Stopping just past INT_MAX + 1 keeps the long long from overflowing. It also lets
        // "-2147483648" reach exactly INT_MIN, while "99999999999" clamps to INT_MAX.
        if (number > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) number = -number;
    if (number > INT_MAX) return INT_MAX;
    if (number < INT_MIN) return INT_MIN;
    return static_cast<int>(number);
}

} // namespace

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {
    std::string text;
    if (ReadWholeFile(path_, text)) lines_ = SplitLines(text);
}

// Any "[" line ends the matched section, so a second section with the same name is never searched.
// Keys there cannot be seen, and new keys go into the first one.
ProfileFile::Location ProfileFile::Find(const std::string& section, const std::string& key) const {
    Location found;
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::string name, value;
        if (ParseSectionLine(lines_[i], name)) {
            if (inSection) break; // only the first matching section counts
            inSection = SameName(name, section);
            // Starting at the section line puts a key added to an empty section right after its
            // header.
            if (inSection) found.sectionLine = found.insertLine = static_cast<long>(i);
            continue;
        }
        if (!inSection || !ParseKeyLine(lines_[i], name, value)) continue;
        // Follows the last key line, so a new key goes after the section's last key and before any
        // blank or comment lines that come after it.
        found.insertLine = static_cast<long>(i);
        if (SameName(name, key)) {
            found.keyLine = static_cast<long>(i);
            break;
        }
    }
    return found;
}

std::string ProfileFile::GetString(const std::string& section, const std::string& key,
                                   const std::string& fallback) const {
    Location found = Find(section, key);
    // A key that is present with an empty value returns "", not `fallback`.
    if (found.keyLine < 0) return fallback;
    std::string name, value;
    ParseKeyLine(lines_[static_cast<size_t>(found.keyLine)], name, value);
    return Unquoted(value);
}

int ProfileFile::GetInt(const std::string& section, const std::string& key, int fallback) const {
    std::string value = GetString(section, key);
    if (value.empty()) return fallback;
    return ParseLeadingInt(value);
}

bool ProfileFile::SetString(const std::string& section, const std::string& key,
                            const std::string& value) {
    std::string sectionName = Trim(section);
    std::string keyName = Trim(key);
    if (sectionName.empty() || keyName.empty()) return false;
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
    // The empties are checked first, so front() is never called on an empty string. A key starting
    // with "[" would read back as a section line.
    if (sectionName.find(']') != std::string::npos || keyName.find('=') != std::string::npos ||
        keyName.front() == '[')
        return false;

    // The value is stored as given. GetString trims it and strips matching quotes on reading, so "
    // x " reads back as "x".
    std::string line = keyName + "=" + value;
    Location found = Find(sectionName, keyName);
    if (found.keyLine >= 0) {
        lines_[static_cast<size_t>(found.keyLine)] = line;
    } else if (found.sectionLine >= 0) {
        lines_.insert(lines_.begin() + found.insertLine + 1, line);
    } else {
        // Separates the new section from earlier text with one blank line, unless the file is
        // empty or already ends with a blank line.
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.push_back(std::string());
        lines_.push_back("[" + sectionName + "]");
        lines_.push_back(line);
    }
    return true;
}

bool ProfileFile::SetInt(const std::string& section, const std::string& key, int value) {
    return SetString(section, key, std::to_string(value));
}

// Every line, the last included, is ended with "\n".
bool ProfileFile::Save() const {
    std::string text;
    for (const std::string& line : lines_)
        text += line + "\n";
    return WriteFileAtomically(path_, text);
}

} // namespace kestor
