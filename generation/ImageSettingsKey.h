#pragma once
// Everything besides the photo itself that shapes a photo's album images,
// reduced to one key: when it differs from the key an image was made with,
// the image is made again.

#include "engine/KesConfig.h"

#include <cstdint>
#include <string>

namespace kestor {

// The main image's and the thumbnail's sizes, the thumbnail's square crop,
// the JPEG quality, the watermark text and the image code's version.
uint64_t ImageSettingsKey(const CKesConfig& config, const TemplateInfo& chosen,
                          const std::string& watermark);

// The key of a folder's first photo, which also makes the folder image: the
// images' key with the folder background's name and content. 0 when the
// background cannot be read.
uint64_t FolderImageSettingsKey(uint64_t imageKey, const std::string& backgroundPath);

} // namespace kestor
