/*
 * Loads the configuration at start-up from the template catalogue and the saved state file, and
 * writes the state back. LoadConfig resets to defaults, reads "template_path" and the template
 * names from the catalogue, and then reads the state file: a stamped header followed by the record
 * that SerializeConfig reads. The two SerializeConfig overloads must keep the same field order,
 * including the order of kSavedPropertyKeys; files written before such a change would otherwise be
 * read into the wrong fields. Saving is refused while no current template exists.
 */
#include "settings/ConfigStore.h"

#include "platform/ArchiveEncoding.h"
#include "platform/AtomicFile.h"
#include "platform/PathText.h"
#include "platform/ProgramFolders.h"
#include "platform/StampedHeader.h"
#include "settings/ProfileFile.h"

#include <cstdint>
#include <utility>

namespace kestor {

const char DefaultHomeUrl[] = "https://kestor.example/";
const char DefaultWaterMark[] = "<click here to add WaterMark>";

namespace {

const char kCatalogueFile[] = "kescfg.dat";
const char kCatalogueSection[] = "Kestor_Config";
const char kStateFile[] = "wstate.dat";

// The order of this list is part of the record; both SerializeConfig overloads walk it.
const char* const kSavedPropertyKeys[] = {"CharSet", "WaterMark", "URL1Name", "URL1Value",
                                          "ShowGenerator"};

// "template_path" may start with ".\" (as catalogues written for other
// systems do) or "./" to mean the program folder.
std::string ResolveTemplatePath(const std::string& value, const std::string& programFolder) {
    std::string path = value;
    // For example, ".\templates" with the program folder "/opt/kestor/" becomes
    // "/opt/kestor/templates/". Any other value is used as it stands, with only a trailing
    // separator ensured.
    if (value.compare(0, 2, ".\\") == 0 || value.compare(0, 2, "./") == 0)
        path = EnsureTrailingSeparator(programFolder) + value.substr(2);
    return EnsureTrailingSeparator(path);
}

// Appends "template1", "template2", ... up to the first missing or empty key.
void ReadCatalogueTemplates(const ProfileFile& catalogue, CKesConfig& config) {
    // A gap ends the list: with "template1" and "template3" present, only "template1" is read.
    // Only the name is filled in here.
    for (int number = 1;; ++number) {
        std::string name =
            catalogue.GetString(kCatalogueSection, "template" + std::to_string(number));
        if (name.empty()) return;
        TemplateInfo info;
        info.Name = name;
        config.Templates.push_back(info);
    }
}

void ReadSavedState(CKesConfig& config, const std::string& path) {
    std::string bytes;
    // A missing file, or one with the wrong stamp, leaves the defaults in place.
    if (!ReadWholeFile(path, bytes)) return;
    ArchiveReader archive(std::move(bytes));
    if (!ReadStampedHeader(archive, kSettingsStateStamp)) return;
    // The result is ignored, so a damaged record leaves the fields read before the damage in
    // place.
    SerializeConfig(config, archive);
}

Failure NoTemplateCatalogued(const std::string& catalogue) {
    return MakeFailure(FailureCode::NotFound, "No template is catalogued in " + catalogue);
}

} // namespace

ConfigLocations DefaultConfigLocations() {
    return {ProgramFolder(), ConfigFolder()};
}

void SetConfigDefaults(CKesConfig& config) {
    // Resetting the whole object clears Templates as well, so loading twice does not append the
    // catalogue twice.
    config = CKesConfig();
    config.TemplateIndex = 0;
    config.Location = EnsureTrailingSeparator(HomeFolder()) + "My_Album";
    config.AlbumTitle = "My Album";
    config.ShowWizard = 1;
    config.ImageQuality = 75;
    config.AddSubFolder = 1;
    config.Properties["CharSet"] = "utf-8";
    config.Properties["WaterMark"] = DefaultWaterMark;
    config.Properties["URL1Name"] = "home";
    config.Properties["URL1Value"] = DefaultHomeUrl;
    config.Properties["ShowGenerator"] = "1";
}

Status LoadConfig(CKesConfig& config, const ConfigLocations& locations) {
    SetConfigDefaults(config);
    ProfileFile catalogue(EnsureTrailingSeparator(locations.ProgramFolder) + kCatalogueFile);
    std::string templatePath = catalogue.GetString(kCatalogueSection, "template_path");
    // Fails before any template is read, leaving Templates empty and the defaults in place.
    if (templatePath.empty()) return NoTemplateCatalogued(catalogue.Path());
    config.TemplatePath = ResolveTemplatePath(templatePath, locations.ProgramFolder);
    ReadCatalogueTemplates(catalogue, config);
    if (config.Templates.empty()) return NoTemplateCatalogued(catalogue.Path());
    // The state is read after the catalogue because the reader checks the saved index and name
    // against it.
    ReadSavedState(config, EnsureTrailingSeparator(locations.ConfigFolder) + kStateFile);
    return Status::Ok();
}

Status SaveConfig(const CKesConfig& config, const ConfigLocations& locations) {
    // Checked before anything is built, so a failure writes nothing.
    if (!CurrentTemplate(config))
        return MakeFailure(FailureCode::Invalid,
                           "No template is chosen: the settings are not saved.");
    ArchiveWriter archive;
    // The header comes first, matching ReadSavedState's stamp check.
    WriteStampedHeader(archive, kSettingsStateStamp);
    if (!SerializeConfig(config, archive))
        return MakeFailure(FailureCode::Internal, "The settings could not be put into words.");
    std::string path = EnsureTrailingSeparator(locations.ConfigFolder) + kStateFile;
    if (!WriteFileAtomically(path, archive.Bytes()))
        return MakeFailure(FailureCode::Unwritable, "Cannot write the settings to " + path);
    return Status::Ok();
}

bool SerializeConfig(const CKesConfig& config, ArchiveWriter& archive) {
    if (!CurrentTemplate(config)) return false;
    // Indexing relies on the CurrentTemplate check above.
    const TemplateInfo& current = config.Templates[static_cast<size_t>(config.TemplateIndex)];
    // Field order: index, name, style, title, quality, wizard, thumbnail width and height, main
    // width and height, rows, columns, location, sub-folder, then the five properties. The reader
    // must match this order.
    archive.WriteInt32(config.TemplateIndex);
    archive.WriteString(current.Name);
    archive.WriteString(config.StyleName);
    archive.WriteString(config.AlbumTitle);
    archive.WriteInt32(config.ImageQuality);
    archive.WriteInt32(config.ShowWizard);
    archive.WriteInt32(config.ThumbImgWidth);
    archive.WriteInt32(config.ThumbImgHeight);
    archive.WriteInt32(config.MainImgWidth);
    archive.WriteInt32(config.MainImgHeight);
    archive.WriteInt32(current.RowItems);
    archive.WriteInt32(current.ColumnItems);
    archive.WriteString(config.Location);
    archive.WriteInt32(config.AddSubFolder);
    for (const char* key : kSavedPropertyKeys)
        archive.WriteString(ConfigProperty(config, key));
    // The individual writes are unchecked; Failed reports any of them that went wrong.
    return !archive.Failed();
}

bool SerializeConfig(CKesConfig& config, ArchiveReader& archive) {
    int32_t index = 0;
    if (!archive.ReadInt32(index)) return false;
    // Compared unsigned, so negative indices are out of range as well.
    if (static_cast<uint32_t>(index) >= config.Templates.size()) return false;
    std::string name;
    if (!archive.ReadString(name)) return false;
    // A catalogue whose order changed makes the saved settings meaningless.
    if (name != config.Templates[static_cast<size_t>(index)].Name) return false;

    // Set before the rest is read, so even a truncated record changes the current template.
    config.TemplateIndex = index;
    TemplateInfo& current = config.Templates[static_cast<size_t>(index)];
    auto readProperty = [&](const char* key) {
        std::string value;
        if (!archive.ReadString(value)) return false;
        config.Properties[key] = value;
        return true;
    };
    // The && chain stops at the first failed read, and the fields before it are already
    // overwritten; rows and columns go straight into the template's record.
    bool complete =
        archive.ReadString(config.StyleName) && archive.ReadString(config.AlbumTitle) &&
        archive.ReadInt32(config.ImageQuality) && archive.ReadInt32(config.ShowWizard) &&
        archive.ReadInt32(config.ThumbImgWidth) && archive.ReadInt32(config.ThumbImgHeight) &&
        archive.ReadInt32(config.MainImgWidth) && archive.ReadInt32(config.MainImgHeight) &&
        archive.ReadInt32(current.RowItems) && archive.ReadInt32(current.ColumnItems) &&
        archive.ReadString(config.Location) && archive.ReadInt32(config.AddSubFolder);
    // Once `complete` is false, no further property is read.
    for (const char* key : kSavedPropertyKeys)
        complete = complete && readProperty(key);
    if (!complete) return false;
    // Only a full record marks the template as configured, and ApplyTemplateDescriptor then leaves
    // its rows and columns alone.
    current.Configured = 1;
    return true;
}

} // namespace kestor
