/*
 * Derives Kestor's folders from environment variables, the account database and the executable's
 * location in /proc/self/exe. A set variable wins over every fallback, and an empty variable
 * counts as unset. None of the folders is created here.
 */
#include "platform/ProgramFolders.h"

#include "platform/PathText.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace kestor {

namespace fs = std::filesystem;

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    // Unset and empty both give "", which callers treat as absent.
    return value ? std::string(value) : std::string();
}

} // namespace

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    // Used when HOME is empty. A missing account entry or a null home directory falls back to "/".
    if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir ? pw->pw_dir : "/";
    return "/";
}

std::string ExecutableFolder() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    // Without a readable /proc/self/exe, the folder is the relative "./".
    if (error) return "./";
    return EnsureTrailingSeparator(exe.parent_path().string());
}

std::string ProgramFolder() {
    std::string home = Environment("KESTOR_HOME");
    if (!home.empty()) return EnsureTrailingSeparator(home);
    // For /usr/bin/kestor this gives /usr/bin/../share/kestor, which normalises to
    // /usr/share/kestor/.
    fs::path share = fs::path(ExecutableFolder()) / ".." / "share" / "kestor";
    return EnsureTrailingSeparator(share.lexically_normal().string());
}

std::string ConfigFolder() {
    std::string dir = Environment("KESTOR_CONFIG_DIR");
    if (!dir.empty()) return EnsureTrailingSeparator(dir);
    std::string xdg = Environment("XDG_CONFIG_HOME");
    if (!xdg.empty()) return EnsureTrailingSeparator(xdg) + "kestor/";
    return EnsureTrailingSeparator(HomeFolder()) + ".config/kestor/";
}

std::string CacheFolder() {
    std::string xdg = Environment("XDG_CACHE_HOME");
    if (!xdg.empty()) return EnsureTrailingSeparator(xdg) + "kestor/";
    return EnsureTrailingSeparator(HomeFolder()) + ".cache/kestor/";
}

std::vector<std::string> ProgramRunFolders() {
    std::string executable = ExecutableFolder();
    std::vector<std::string> folders = {executable};
    for (const char* libraries : {"../lib", "../lib64"}) {
        // The executable folder ends with "/", so /opt/k/bin/ joined with "../lib" normalises to
        // /opt/k/lib, and likewise /opt/k/lib64.
        fs::path folder = (fs::path(executable) / libraries).lexically_normal();
        folders.push_back(EnsureTrailingSeparator(folder.string()));
    }
    // Order: executable folder, lib, lib64, then the program folder.
    folders.push_back(ProgramFolder());
    return folders;
}

} // namespace kestor
