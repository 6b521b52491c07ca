#pragma once
// The chosen style and the template's static files in the output tree:
//   <output>/res/                 the template's "res" folder
//   <output>/res/styles.css       the style sheet
//   <output>/res/<style>/         the style's own folder
//   <output>/res/border/<name>/   the border images the style names

#include "KesConfig.h"
#include "StyleRecord.h"

namespace kestor {

// Reads the style description into `style` and copies the border image
// folders it names. 0 when there is no style or its description cannot be read
// (the album is then made without borders); -1 when a border folder cannot be
// copied.
int ApplyStyle(const CKesConfig& config, const TemplateInfo& chosen, StyleRecord& style);

// Copies the template's "res" folder and the style sheet and folder into the
// output tree. 0 when the template has no "res" folder.
int CopyTemplateResources(const CKesConfig& config, const TemplateInfo& chosen);

} // namespace kestor
