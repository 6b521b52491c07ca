#pragma once
// The pixel sizes of the chosen template's "res/folder.gif" and "res/up.gif",
// which scripts use to lay out the folder and up links.

#include "engine/KesConfig.h"

namespace kestor {

// Stores them in FolderIconWidth/Height and UpIconWidth/Height; a picture that
// cannot be loaded gives 0 and 0.
void MeasureTemplateIcons(CKesConfig& config);

} // namespace kestor
