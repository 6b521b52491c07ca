#pragma once
// Where Kestor finds its shipped resources and keeps the files it writes.

#include <string>
#include <vector>

namespace kestor {

// The read-only program folder ("kescfg.dat", "template", "res", "help",
// "project"): $KESTOR_HOME when set, else <executable dir>/../share/kestor/.
// Always ends with "/".
std::string ProgramFolder();

// The folder for the files Kestor writes ("wstate.dat", "whistory.dat",
// "sites.dat", "Kestor.ini"): $KESTOR_CONFIG_DIR when set, else
// $XDG_CONFIG_HOME/kestor/, else ~/.config/kestor/. Always ends with "/".
// Not created here: writers create it on first write.
std::string ConfigFolder();

// The user's home folder: $HOME, else the account's home, else "/".
std::string HomeFolder();

// The directory of the running executable, ending with "/".
std::string ExecutableFolder();

// The folder for what Kestor keeps but can do without (the output folders it
// has written into, the locks of running generations): $XDG_CACHE_HOME/kestor/,
// else ~/.cache/kestor/. Always ends with "/". Not created here.
std::string CacheFolder();

// The folders Kestor runs from: the executable's folder, the folders its own
// libraries are loaded from (<executable dir>/../lib and ../lib64, installed
// or in the build tree) and the program folder. Each ends with "/".
std::vector<std::string> ProgramRunFolders();

} // namespace kestor
