/*
 * Copies a template's resources and its chosen style's files into the output "res" folder.
 * ApplyStyle resets the style record, reads the style description, and copies the border folders
 * it names from the program's own resources. CopyTemplateResources copies the template's "res"
 * folder and the style sheet.
 */
#include "StyleResources.h"

#include "FolderCopy.h"

#include "platform/ProgramFolders.h"

#include <filesystem>
#include <system_error>

namespace kestor {

namespace fs = std::filesystem;

namespace {

// Style files live in the chosen template's own folder under the template root.
std::string StyleBase(const CKesConfig& config, const TemplateInfo& chosen) {
    // Paths are joined by concatenation, so TemplatePath must end in a separator: "/t/", "Blue"
    // and "Dark" give "/t/Blue/styles/Dark".
    return config.TemplatePath + chosen.Name + "/styles/" + config.StyleName;
}

int CopyBorderFolder(const CKesConfig& config, const std::string& borderName) {
    std::string source = ProgramFolder() + "res/Borders/" + borderName;
    std::string target = config.OutputFolder + "res/border/" + borderName + "/";
    return CopyFolder(source, target, true);
}

} // namespace

int ApplyStyle(const CKesConfig& config, const TemplateInfo& chosen, StyleRecord& style) {
    style = StyleRecord();
    if (config.StyleName.empty()) return 0;
    // An unreadable description is not an error: the style stays not loaded and Vars then gets no
    // border variables.
    if (ReadStyleDescription(StyleBase(config, chosen) + ".xml", style) != 0) return 0;

    // A border the description does not name has no folder to copy.
    int result = 0;
    if (!style.Main.Name.empty()) result = CopyBorderFolder(config, style.Main.Name);
    // A border shared by both is copied once; the result is that of the last copy made.
    if (style.Thumb.Name != style.Main.Name && !style.Thumb.Name.empty())
        result = CopyBorderFolder(config, style.Thumb.Name);
    return result;
}

int CopyTemplateResources(const CKesConfig& config, const TemplateInfo& chosen) {
    std::error_code error;
    std::string source = config.TemplatePath + chosen.Name + "/res";
    // A template without a "res" folder copies nothing and succeeds.
    if (!fs::is_directory(source, error)) return 0;

    std::string target = config.OutputFolder + "res";
    fs::create_directories(target, error);
    if (!fs::is_directory(target, error)) return -1;
    if (CopyFolder(source, target, true) != 0) return -1;
    if (config.StyleName.empty()) return 0;

    std::string base = StyleBase(config, chosen);
    fs::copy_file(base + ".css", target + "/styles.css", fs::copy_options::overwrite_existing,
                  error);
    if (error) return -1;
    CopyFolder(base, target + "/" + config.StyleName + "/", true); // optional
    return 0;
}

} // namespace kestor
