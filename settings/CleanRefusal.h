#pragma once
// Folders that "Yes" to the clean question must never empty, whatever the user
// typed as the output folder: the whole system, the user's home, Kestor itself
// and the files it keeps. kestor-cli's --clean and the desktop program's Album
// Setting both go through CleanOutputFolder, which asks this first.

#include <string>

namespace kestor {

// "/", a top-level folder as a whole (/home, /tmp, /media ...), a user's home
// directly under /home, and anything inside the trees of the operating system
// (/bin, /boot, /dev, /etc, /lib*, /opt, /proc, /run, /sbin, /snap, /sys, /usr,
// /var), except a web server's pages below /var/www and the drives the desktop
// mounts below /run/media/<user>/. `resolved` is a ResolvedPath.
bool IsSystemFolder(const std::string& resolved);

// Why emptying `folder` is refused, as a message for the user, or empty when it
// may be emptied. Refused are system folders (IsSystemFolder), the home folder
// and every folder that holds it, the folders Kestor runs from (binary,
// libraries, program folder with its templates) and the template root
// `templateRoot` (may be empty) with everything in them or holding them, and
// every folder that holds Kestor's configuration or cache folder.
std::string CleanRefusal(const std::string& folder, const std::string& templateRoot);

} // namespace kestor
