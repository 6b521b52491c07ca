#pragma once
// Which files Kestor takes for pictures when it lists a folder.

#include <string>

namespace kestor {

// True when a lower-cased file name ends in one of the picture extensions:
// "dib", "gif", "bmp", "emf", "jpe", "tif", "wmf", "jpg", "png", "webp",
// "heic", "heif", "avif" exactly, or anything
// starting with "tiff", "jfif" or "jpeg" ("x.jpeg2" passes, "x.jp" does not).
// Callers keep the name as listed for opening the file and pass a lower-cased
// copy here.
bool IsImageFile(const std::string& lowerName);

} // namespace kestor
