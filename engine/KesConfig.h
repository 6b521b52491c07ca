#pragma once
// The configuration object: album settings, page variables and the installed
// templates. The settings store loads and saves it; the engine reads it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// RowItems / ColumnItems of a template that takes no row or column count: its
// pages lay the thumbnails out themselves.
constexpr int32_t kNoLayoutCount = 255;

struct TemplateInfo {
    std::string Name; // template folder name under TemplatePath
    int32_t Configured = 0;
    int32_t DefaultRowItems = 0;
    int32_t DefaultColumnItems = 0;
    int32_t RowItems = 0;    // kNoLayoutCount: the template takes no row count
    int32_t ColumnItems = 0; // kNoLayoutCount: the template takes no column count
    int32_t ExifInfo = 0;
    int32_t ThumbFilter = 0;
    std::string FolderName; // picture under res/folders; empty for none
};

struct CKesConfig {
    int32_t ThumbImgWidth = 0;
    int32_t ThumbImgHeight = 0;
    int32_t MainImgWidth = 0;
    int32_t MainImgHeight = 0;
    int32_t TemplateIndex = 0;
    int32_t FolderIconWidth = 0;
    int32_t FolderIconHeight = 0;
    int32_t UpIconWidth = 0;
    int32_t UpIconHeight = 0;
    int32_t ImageQuality = 75;
    int32_t ShowWizard = 1;
    std::string OutputFolder; // ends with "/"; computed, never saved
    std::string Location;
    int32_t AddSubFolder = 1;
    std::string AlbumTitle = "My Album";
    std::string StyleName;
    std::map<std::string, std::string> Properties; // "CharSet", "WaterMark", ...
    std::vector<TemplateInfo> Templates;
    std::string TemplatePath; // folder holding the template folders; ends with "/"
};

// The chosen entry of Templates; nullptr when TemplateIndex names none.
inline const TemplateInfo* CurrentTemplate(const CKesConfig& config) {
    if (config.TemplateIndex < 0 ||
        static_cast<size_t>(config.TemplateIndex) >= config.Templates.size())
        return nullptr;
    return &config.Templates[static_cast<size_t>(config.TemplateIndex)];
}

// The album variable `key`; empty when it is not set.
inline std::string ConfigProperty(const CKesConfig& config, const std::string& key) {
    auto found = config.Properties.find(key);
    return found == config.Properties.end() ? std::string() : found->second;
}
