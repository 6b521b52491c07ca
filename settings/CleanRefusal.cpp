/*
 * Decides whether the contents of an output folder may be deleted, returning the message to show
 * or an empty string when they may. CleanRefusal resolves the folder once and tries the checks in
 * a fixed order: an empty name, the home folder, system folders by path component, the folders
 * Kestor runs from and the template root, then the configuration and cache folders. The first
 * check that refuses supplies the message. Every guarded folder is resolved with ResolvedPath
 * before comparing, so both sides are in the same form.
 */
#include "CleanRefusal.h"

#include "platform/PathText.h"
#include "platform/ProgramFolders.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace kestor {

namespace {

// Trees of the operating system: nothing in them is an album's to delete.
const char* const kSystemTrees[] = {"bin",   "boot",   "dev", "etc",  "lib", "lib32",
                                    "lib64", "libx32", "opt", "proc", "run", "sbin",
                                    "snap",  "sys",    "usr", "var"};

// Splits a resolved path after its first character, which is taken to be "/". For example,
// "/var/www/site" gives {"var", "www", "site"}, "/" gives nothing, and a trailing slash adds no
// empty part.
std::vector<std::string> Components(const std::string& resolved) {
    std::vector<std::string> parts;
    size_t start = 1; // after the leading "/"
    while (start < resolved.size()) {
        size_t slash = resolved.find('/', start);
        if (slash == std::string::npos) slash = resolved.size();
        parts.push_back(resolved.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

bool IsSystemTree(const std::string& topLevel) {
    return std::find(std::begin(kSystemTrees), std::end(kSystemTrees), topLevel) !=
           std::end(kSystemTrees);
}

// Places inside the system trees where albums are at home.
bool IsUserAreaOfSystemTree(const std::vector<std::string>& parts) {
    // "/var/www" itself (two parts) stays a system folder; only a folder below it, such as
    // /var/www/site, is let through. Likewise "/run/media/<user>" is refused and a drive below it
    // (four parts) is not.
    if (parts.size() >= 3 && parts[0] == "var" && parts[1] == "www") return true;
    return parts.size() >= 4 && parts[0] == "run" && parts[1] == "media";
}

// True when `folder` is `guarded` or, by IsPathInside(guarded, folder), contains it.
bool HoldsOrIs(const std::string& folder, const std::string& guarded) {
    return folder == guarded || IsPathInside(guarded, folder);
}

// Adds the reverse direction, so a folder inside `guarded` is refused as well.
bool Touches(const std::string& folder, const std::string& guarded) {
    return HoldsOrIs(folder, guarded) || IsPathInside(folder, guarded);
}

std::string Refused(const std::string& folder, const std::string& why) {
    return "The output folder " + folder + " " + why +
           "; Kestor will not delete its contents. Please choose another output folder.";
}

// Uses Touches, so a folder inside the program or template folders is refused, as is any folder
// holding them. The template root is checked only when one is configured.
std::string ProgramFolderRefusal(const std::string& folder, const std::string& resolved,
                                 const std::string& templateRoot) {
    for (const std::string& program : ProgramRunFolders())
        if (Touches(resolved, ResolvedPath(program)))
            return Refused(folder, "is or holds a folder Kestor runs from (" + program + ")");
    if (!templateRoot.empty() && Touches(resolved, ResolvedPath(templateRoot)))
        return Refused(folder, "is or holds Kestor's templates (" + templateRoot + ")");
    return std::string();
}

// Uses only HoldsOrIs, so a folder inside the config or cache folder is not refused here; only the
// folders themselves and those that contain them are.
std::string KeptFilesRefusal(const std::string& folder, const std::string& resolved) {
    if (HoldsOrIs(resolved, ResolvedPath(ConfigFolder())))
        return Refused(folder,
                       "holds Kestor's settings and album history (" + ConfigFolder() + ")");
    if (HoldsOrIs(resolved, ResolvedPath(CacheFolder())))
        return Refused(folder, "holds Kestor's cache folder (" + CacheFolder() + ")");
    return std::string();
}

} // namespace

bool IsSystemFolder(const std::string& resolved) {
    std::vector<std::string> parts = Components(resolved);
    // Zero or one part means "/" or a whole top-level folder such as "/tmp".
    if (parts.size() <= 1) return true;
    // "/home/alice" is refused, while "/home/alice/album" passes this check.
    if (parts.size() == 2 && parts[0] == "home") return true;
    // For example, "/usr/share/x" is refused and "/var/www/site" is not.
    return IsSystemTree(parts[0]) && !IsUserAreaOfSystemTree(parts);
}

std::string CleanRefusal(const std::string& folder, const std::string& templateRoot) {
    // An empty name resolves to the working folder or to "/" depending on who
    // resolves it; the delete must never get as far as guessing.
    if (folder.empty()) return "No output folder is named; Kestor will not delete anything.";
    std::string resolved = ResolvedPath(folder);
    if (HoldsOrIs(resolved, ResolvedPath(HomeFolder())))
        return Refused(folder, "holds your home folder");
    if (IsSystemFolder(resolved)) return Refused(folder, "is a system folder");
    std::string refusal = ProgramFolderRefusal(folder, resolved, templateRoot);
    if (!refusal.empty()) return refusal;
    return KeptFilesRefusal(folder, resolved);
}

} // namespace kestor
