#pragma once
// A template's own description, "tempcfg.dat" in its folder (section
// "template_Config"): its default page layout, whether it shows EXIF data,
// its folder picture and thumbnail filter, and the sizes it suggests.

#include "engine/KesConfig.h"

#include <cstdint>
#include <string>

namespace kestor {

struct TemplateDescriptor {
    int32_t RowItems = kNoLayoutCount;    // the template takes no row count
    int32_t ColumnItems = kNoLayoutCount; // the template takes no column count
    int32_t ExifInfo = 0;
    std::string FolderName;
    int32_t ThumbFilter = 0;
    int32_t MainImgWidth = 0;  // suggested while the template is not configured
    int32_t ThumbImgWidth = 0; // likewise
};

// Reads `templateFolder` + "tempcfg.dat"; a missing file or key keeps the
// defaults above, and a row or column count of 0 reads as 3.
TemplateDescriptor ReadTemplateDescriptor(const std::string& templateFolder);

// Copies the descriptor into the template's record: the default rows and
// columns always, the chosen ones only while the template is not configured.
void ApplyTemplateDescriptor(const TemplateDescriptor& descriptor, TemplateInfo& info);

} // namespace kestor
