/*
 * Reduces the settings that shape album images to 64-bit keys. ImageSettingsKey writes those
 * settings as labelled text lines and hashes the text, and FolderImageSettingsKey mixes that key
 * with the background file's content hash and its path.
 */
#include "ImageSettingsKey.h"

#include "ContentHash.h"

#include "imaging/ImageCodeVersion.h"

#include <string>

namespace kestor {

namespace {

std::string Size(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

uint64_t ImageSettingsKey(const CKesConfig& config, const TemplateInfo& chosen,
                          const std::string& watermark) {
    // Out-of-range qualities all mean the encoder's default.
    const bool ownQuality = config.ImageQuality >= 0 && config.ImageQuality <= 100;
    // Only whether ThumbFilter is nonzero counts, written as "0" or "1". Qualities 150 and -5 both
    // write "quality -" and give the same key. The watermark is written after its length, so its
    // text cannot run into another field.
    std::string text = "code " + std::to_string(kImageCodeVersion) + "\nmain " +
                       Size(config.MainImgWidth, config.MainImgHeight) + "\nthumb " +
                       Size(config.ThumbImgWidth, config.ThumbImgHeight) + "\ncrop " +
                       std::to_string(chosen.ThumbFilter != 0) + "\nquality " +
                       (ownQuality ? std::to_string(config.ImageQuality) : "-") + "\nwatermark " +
                       std::to_string(watermark.size()) + " " + watermark;
    return HashText(text);
}

uint64_t FolderImageSettingsKey(uint64_t imageKey, const std::string& backgroundPath) {
    Result<uint64_t> background = HashFileContent(backgroundPath);
    // A background that cannot be hashed gives 0 rather than a key.
    if (!background) return 0;
    ContentHash hash;
    hash.Add(&imageKey, sizeof imageKey);
    uint64_t content = background.Value();
    hash.Add(&content, sizeof content);
    hash.Add(backgroundPath);
    return hash.Value();
}

} // namespace kestor
