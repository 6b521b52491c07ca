#include "TemplateIcons.h"

#include "imaging/Picture.h"
#include "imaging/PictureIo.h"

namespace kestor {

namespace {

void Measure(const std::string& path, int32_t& width, int32_t& height) {
    Picture picture;
    if (!LoadPicture(path, picture).IsOk()) {
        width = height = 0;
        return;
    }
    width = picture.Width();
    height = picture.Height();
}

} // namespace

void MeasureTemplateIcons(CKesConfig& config) {
    std::string res;
    if (const TemplateInfo* chosen = CurrentTemplate(config))
        res = config.TemplatePath + chosen->Name + "/res/";
    Measure(res + "folder.gif", config.FolderIconWidth, config.FolderIconHeight);
    Measure(res + "up.gif", config.UpIconWidth, config.UpIconHeight);
}

} // namespace kestor
