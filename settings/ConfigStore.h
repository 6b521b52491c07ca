#pragma once
// Loading and saving the configuration object. Three files are involved: the
// template catalogue "kescfg.dat" in the program folder (read-only), the saved
// album settings "wstate.dat" in the config folder, and the per-user profile
// (see SettingsProfile). Load happens once at start-up, Save once at exit.

#include "engine/KesConfig.h"
#include "platform/Failure.h"

#include <string>

namespace kestor {

class ArchiveReader;
class ArchiveWriter;

// The placeholder target of the "URL1Value" page property. The Options page
// stores an empty value in its place, so it must stay one fixed text.
extern const char DefaultHomeUrl[];

// The placeholder text of the "WaterMark" page property, likewise.
extern const char DefaultWaterMark[];

struct ConfigLocations {
    std::string ProgramFolder; // holds "kescfg.dat"; ends with "/"
    std::string ConfigFolder;  // holds "wstate.dat"; ends with "/"
};

// ProgramFolder() and ConfigFolder().
ConfigLocations DefaultConfigLocations();

// The values a load starts from: the whole object reset, then title,
// location ($HOME/My_Album), quality, wizard flag, sub-folder flag and the
// five page properties set to their defaults.
void SetConfigDefaults(CKesConfig& config);

// Sets the defaults, reads the catalogue and, when it named at least one
// template, the saved settings. Fails (NotFound) when no template was
// catalogued; the saved settings are then not read, and the configuration
// keeps its defaults, which a program without templates goes on with.
Status LoadConfig(CKesConfig& config, const ConfigLocations& locations = DefaultConfigLocations());

// Writes "wstate.dat" atomically. Fails, writing nothing, when there is no
// current template (an index of -1 or outside the list: Invalid) or the write
// failed (Unwritable).
Status SaveConfig(const CKesConfig& config,
                  const ConfigLocations& locations = DefaultConfigLocations());

// The settings record (everything after the stamped header). Writing needs a
// valid TemplateIndex. Reading stops at the first field that is missing or
// damaged, keeping what was read before it, and reads nothing after the
// template index when the index or the template's name does not match the
// catalogue; it returns true only when the whole record was read.
bool SerializeConfig(const CKesConfig& config, ArchiveWriter& archive);
bool SerializeConfig(CKesConfig& config, ArchiveReader& archive);

} // namespace kestor
