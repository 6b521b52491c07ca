#include "platform/FolderChoice.h"

#include "platform/PathText.h"

#include <filesystem>
#include <system_error>

namespace kestor {

namespace {

std::string AbsoluteInside(const std::string& text, const std::string& shown) {
    if (!text.empty() && text.front() == '/') return text;
    return EnsureTrailingSeparator(shown) + text;
}

std::string WithoutOneTrailingSeparator(const std::string& path) {
    if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
    return path;
}

} // namespace

FolderChoice CheckFolderChoice(const std::string& typed, const std::string& shown) {
    const std::string text = typed.empty() ? shown : typed;
    // A doubled separator is refused rather than collapsed: it is how a
    // network path begins, and such paths are not imported.
    if (text.find("//") != std::string::npos) return {};
    const std::string path = WithoutOneTrailingSeparator(AbsoluteInside(text, shown));
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    return {exists ? FolderChoiceVerdict::Existing : FolderChoiceVerdict::Missing, path};
}

bool CreateFolderWithParents(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

} // namespace kestor
