#pragma once
// The per-user values kept in section "Settings" of the application's profile
// file "Kestor.ini" in the config folder. Only "LastSelectedSite" and
// "FullRegeneration" are ever written by the program; the others take effect
// when set from outside.

#include "settings/ProfileFile.h"

#include <string>

namespace kestor {

class SettingsProfile {
public:
    // The profile file in ConfigFolder().
    SettingsProfile();
    explicit SettingsProfile(std::string profilePath);

    static std::string DefaultPath();

    int LastSelectedSite() const;         // default 0
    int DefaultUsePASVMode() const;       // default 0
    int DefaultRetries() const;           // default 3
    int DefaultRetryDelay() const;        // default 10
    std::string EmailAddress() const;     // default empty
    std::string DefaultLocalPath() const; // default empty
    // Whether the desktop program makes every image again on each run instead
    // of keeping those whose inputs did not change (the Options page). Default off.
    bool FullRegeneration() const;

    // Stores the row and writes the profile file at once, keeping whatever
    // else the file holds at that moment.
    bool SetLastSelectedSite(int row);
    bool SetFullRegeneration(bool full);

private:
    bool StoreInt(const char* key, int value);

    ProfileFile file_;
};

} // namespace kestor
