#pragma once
// The one bridge from a decoded Picture to Qt: views convert here, only to
// paint, and never call the image library themselves.

#include "imaging/Picture.h"

#include <QImage>

namespace kestor {

// The picture as an RGB32 image (opaque), with its resolution as the image's
// dots per metre. A null image when the picture is invalid or cannot be read.
QImage ToQImage(const Picture& picture);

} // namespace kestor
