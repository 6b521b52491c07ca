/*
 * Derives page file names and relative paths from a page number or a "/"-terminated folder path.
 * The functions are independent and keep no state.
 */
#include "PageNames.h"

#include <algorithm>

namespace kestor {

std::string IndexPageName(int n, bool frameMode) {
    std::string base = frameMode ? "frame" : "index";
    if (n <= 1) return base + ".htm";
    // Page 3 becomes "index2.htm"; any n of 1 or less gives the first page's name.
    return base + std::to_string(n - 1) + ".htm";
}

std::string IndexResPath(const std::string& folderPath) {
    size_t slashes = static_cast<size_t>(std::count(folderPath.begin(), folderPath.end(), '/'));
    std::string path;
    // Each slash after the first adds one "../", so "Trip/Day1/" gives "../res/".
    for (size_t i = 1; i < slashes; ++i)
        path += "../";
    return path + "res/";
}

std::vector<std::string> FolderPathComponents(const std::string& folderPath) {
    std::vector<std::string> components;
    size_t start = 0;
    for (size_t slash = folderPath.find('/'); slash != std::string::npos;
         slash = folderPath.find('/', start)) {
        components.push_back(folderPath.substr(start, slash - start));
        start = slash + 1;
    }
    return components;
}

} // namespace kestor
