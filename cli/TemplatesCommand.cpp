// `kestor-cli templates [--json]`: the installed templates with their styles and
// the settings their descriptors suggest.

#include "CommandRegistry.h"

#include "settings/AlbumSettings.h"
#include "settings/ConfigStore.h"

#include <nlohmann/json.hpp>

#include <iostream>

namespace kestor {

namespace {

int ListTemplates(bool json) {
    CKesConfig config;
    LoadConfig(config).Ignore(); // no template catalogued lists none
    // An empty catalogue counts as a failure, not an empty listing. The message names kescfg.dat
    // in the program folder, where templates are catalogued.
    if (config.Templates.empty()) {
        std::cerr << "kestor-cli templates: no template is installed (catalogue "
                  << DefaultConfigLocations().ProgramFolder << "kescfg.dat)\n";
        return kExitFailed;
    }
    for (size_t i = 0; i < config.Templates.size(); ++i) {
        // The suggested sizes and styles for template i come from LoadTemplateChoice, while the
        // layout and flags are read straight from the catalogue entry.
        TemplateChoice choice = LoadTemplateChoice(config, i);
        const TemplateInfo& info = config.Templates[i];
        if (json) {
            nlohmann::ordered_json entry;
            entry["name"] = info.Name;
            entry["rows"] = info.RowItems;
            entry["columns"] = info.ColumnItems;
            entry["exif"] = info.ExifInfo != 0;
            entry["squareThumbnails"] = info.ThumbFilter != 0;
            entry["folderImage"] = info.FolderName;
            entry["imageSize"] = choice.MainImgWidth;
            entry["thumbSize"] = choice.ThumbImgWidth;
            entry["styles"] = choice.Styles;
            // i is cast to int to compare with TemplateIndex; an index that matches no position
            // marks no template as current.
            entry["current"] = static_cast<int>(i) == config.TemplateIndex;
            // A damaged catalogue may name a template in bytes that are not UTF-8.
            std::cout << entry.dump(-1, ' ', false,
                                    nlohmann::ordered_json::error_handler_t::replace)
                      << "\n";
            // In JSON mode the readable block below is skipped for this template.
            continue;
        }
        std::cout << info.Name << (static_cast<int>(i) == config.TemplateIndex ? " (current)" : "")
                  << "\n  layout: ";
        // Only when rows and columns are both kNoLayoutCount does the template fix its layout; if
        // only one is, both numbers print as they stand.
        if (info.RowItems == kNoLayoutCount && info.ColumnItems == kNoLayoutCount)
            std::cout << "fixed by the template";
        else
            std::cout << info.RowItems << " rows x " << info.ColumnItems << " columns";
        std::cout << "\n  sizes: image " << choice.MainImgWidth << ", thumbnail "
                  << choice.ThumbImgWidth << "\n  EXIF panel: " << (info.ExifInfo ? "yes" : "no")
                  << "\n  styles:";
        // An empty style list prints " none", so the styles line never ends bare.
        if (choice.Styles.empty()) std::cout << " none";
        for (const std::string& style : choice.Styles)
            std::cout << " " << style;
        std::cout << "\n";
    }
    return kExitOk;
}

CommandRegistration registration{{
    "templates",
    "List the installed templates with their styles and settings",
    [](CLI::App& sub) {
        auto json = std::make_shared<bool>(false);
        sub.add_flag("--json", *json, "One JSON object per template");
        return [json] { return ListTemplates(*json); };
    },
}};

} // namespace

} // namespace kestor
