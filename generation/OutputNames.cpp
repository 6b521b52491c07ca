#include "OutputNames.h"

#include "platform/PathText.h"

#include <set>

std::string PhotoBaseName(const std::string& sourcePath) { return FileStemOf(sourcePath); }

std::vector<std::string> UniqueBaseNames(const std::vector<std::string>& sourcePaths) {
    std::vector<std::string> names;
    std::set<std::string> taken;  // lower-cased
    names.reserve(sourcePaths.size());
    for (const std::string& path : sourcePaths) {
        std::string base = PhotoBaseName(path);
        std::string name = base;
        for (int n = 2; taken.count(AsciiLower(name)); ++n) name = base + "_" + std::to_string(n);
        taken.insert(AsciiLower(name));
        names.push_back(name);
    }
    return names;
}
