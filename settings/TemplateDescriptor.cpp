/*
 * Reads the "template_Config" section of a template's "tempcfg.dat" into a TemplateDescriptor and
 * copies it into the template's record. The suggested widths are read here but not copied by
 * ApplyTemplateDescriptor.
 */
#include "settings/TemplateDescriptor.h"

#include "platform/PathText.h"
#include "settings/ProfileFile.h"

namespace kestor {

namespace {

const char kSection[] = "template_Config";

int32_t ReadItemCount(const ProfileFile& file, const char* key) {
    // A missing key reads as 255 and a 0 as 3; any other value, negatives included, is kept.
    int32_t count = file.GetInt(kSection, key, 255);
    return count == 0 ? 3 : count;
}

} // namespace

TemplateDescriptor ReadTemplateDescriptor(const std::string& templateFolder) {
    ProfileFile file(EnsureTrailingSeparator(templateFolder) + "tempcfg.dat");
    TemplateDescriptor descriptor;
    descriptor.RowItems = ReadItemCount(file, "RowItems");
    descriptor.ColumnItems = ReadItemCount(file, "ColumnItems");
    descriptor.ExifInfo = file.GetInt(kSection, "ExifInfo", 0);
    descriptor.FolderName = file.GetString(kSection, "FolderName");
    descriptor.ThumbFilter = file.GetInt(kSection, "ThumbFilter", 0);
    descriptor.MainImgWidth = file.GetInt(kSection, "MainImgWidth", 0);
    descriptor.ThumbImgWidth = file.GetInt(kSection, "ThumbImgWidth", 0);
    return descriptor;
}

void ApplyTemplateDescriptor(const TemplateDescriptor& descriptor, TemplateInfo& info) {
    info.DefaultRowItems = descriptor.RowItems;
    info.DefaultColumnItems = descriptor.ColumnItems;
    // A configured template keeps the rows and columns that SerializeConfig read for it.
    if (!info.Configured) {
        info.RowItems = descriptor.RowItems;
        info.ColumnItems = descriptor.ColumnItems;
    }
    info.ExifInfo = descriptor.ExifInfo;
    info.FolderName = descriptor.FolderName;
    info.ThumbFilter = descriptor.ThumbFilter;
}

} // namespace kestor
