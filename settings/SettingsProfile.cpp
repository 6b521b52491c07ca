/*
 * Reads and writes the per-user values of section "Settings" in the profile file through a
 * ProfileFile held in memory. Getters read that copy, so they see the file as it was at
 * construction or at the last successful store. A store reloads the file, changes one key, saves,
 * and only then replaces the copy.
 */
#include "settings/SettingsProfile.h"

#include "platform/ProgramFolders.h"

#include <utility>

namespace kestor {

namespace {

const char kSection[] = "Settings";

} // namespace

SettingsProfile::SettingsProfile() : SettingsProfile(DefaultPath()) {}

SettingsProfile::SettingsProfile(std::string profilePath) : file_(std::move(profilePath)) {}

std::string SettingsProfile::DefaultPath() {
    return ConfigFolder() + "Kestor.ini";
}

int SettingsProfile::LastSelectedSite() const {
    return file_.GetInt(kSection, "LastSelectedSite", 0);
}

int SettingsProfile::DefaultUsePASVMode() const {
    return file_.GetInt(kSection, "DefaultUsePASVMode", 0);
}

int SettingsProfile::DefaultRetries() const {
    return file_.GetInt(kSection, "DefaultRetries", 3);
}

int SettingsProfile::DefaultRetryDelay() const {
    return file_.GetInt(kSection, "DefaultRetryDelay", 10);
}

std::string SettingsProfile::EmailAddress() const {
    return file_.GetString(kSection, "EmailAddress");
}

std::string SettingsProfile::DefaultLocalPath() const {
    return file_.GetString(kSection, "DefaultLocalPath");
}

bool SettingsProfile::FullRegeneration() const {
    // Any nonzero number counts as on, for example "2" or "-1".
    return file_.GetInt(kSection, "FullRegeneration", 0) != 0;
}

bool SettingsProfile::SetLastSelectedSite(int row) {
    return StoreInt("LastSelectedSite", row);
}

bool SettingsProfile::SetFullRegeneration(bool full) {
    return StoreInt("FullRegeneration", full ? 1 : 0);
}

bool SettingsProfile::StoreInt(const char* key, int value) {
    // Start from the file as it is now, so what other parts of the program
    // wrote to it since this profile was read is kept.
    ProfileFile current(file_.Path());
    // On failure `file_` keeps its earlier contents, so the getters go on returning the old
    // values.
    if (!current.SetInt(kSection, key, value) || !current.Save()) return false;
    file_ = std::move(current);
    return true;
}

} // namespace kestor
