#include "publish/RemoteListing.h"

#include "platform/PathText.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace kestor {

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// "type=file;size=123;modify=...; name": facts up to the first space, then
// the name exactly as the server holds it.
void AddMlsdLine(const std::string& line, std::map<std::string, std::uint64_t>& files) {
    size_t space = line.find(' ');
    if (space == std::string::npos || space + 1 >= line.size()) return;
    std::string name = line.substr(space + 1);
    std::istringstream facts(line.substr(0, space));
    bool isFile = false, hasSize = false;
    std::uint64_t size = 0;
    for (std::string fact; std::getline(facts, fact, ';');) {
        size_t equals = fact.find('=');
        if (equals == std::string::npos) continue;
        std::string key = AsciiLower(fact.substr(0, equals));
        std::string value = fact.substr(equals + 1);
        if (key == "type") isFile = AsciiLower(value) == "file";
        if (key == "size") hasSize = ParseFileSize(value, size);
    }
    if (isFile && hasSize) files[name] = size;
}

// "-rw-r--r--  1 owner group  123 Jan 01 12:00 name": the size is the fifth
// field and the name what follows the eighth, spaces and all.
void AddUnixLine(const std::string& line, std::map<std::string, std::uint64_t>& files) {
    if (line.empty() || line[0] != '-') return;
    size_t position = 0;
    std::vector<std::string> fields;
    while (fields.size() < 8) {
        size_t start = line.find_first_not_of(' ', position);
        if (start == std::string::npos) return;
        size_t end = line.find(' ', start);
        if (end == std::string::npos) return;
        fields.push_back(line.substr(start, end - start));
        position = end;
    }
    size_t nameStart = line.find_first_not_of(' ', position);
    if (nameStart == std::string::npos) return;
    // pyftpdlib and most servers put exactly one space before the name; a
    // name that starts with spaces is then one the server may have trimmed.
    std::string name = line.substr(position + 1);
    std::uint64_t size = 0;
    if (ParseFileSize(fields[4], size)) files[name] = size;
}

} // namespace

std::map<std::string, std::uint64_t> ParseMlsdListing(const std::string& text) {
    std::map<std::string, std::uint64_t> files;
    for (const std::string& line : Lines(text))
        AddMlsdLine(line, files);
    return files;
}

std::map<std::string, std::uint64_t> ParseUnixListing(const std::string& text) {
    std::map<std::string, std::uint64_t> files;
    for (const std::string& line : Lines(text))
        AddUnixLine(line, files);
    return files;
}

bool ParseFileSize(const std::string& text, std::uint64_t& size) {
    if (text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    size = std::stoull(text);
    return true;
}

} // namespace kestor
