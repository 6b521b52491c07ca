#pragma once
// The failures the image operations report, worded for the user who reads
// them in a list of skipped photos or a message box.

#include "platform/Failure.h"

#include <string>

namespace vips {
class VError;
}

namespace kestor {

// The image library could not be started (a broken installation).
Failure ImagingUnavailable();
// `path` holds no picture Kestor can read (`why`: the library's reason).
Failure CannotDecode(const std::string& path, const std::string& why = std::string());
// `path` could not be written; what was there is left as it was.
Failure CannotWritePicture(const std::string& path);
// There is no decoded picture to work on.
Failure NoPicture();
// The asked box leaves no pixel to write.
Failure EmptyImageSize(int boxWidth, int boxHeight);
// The library failed while making or turning a picture; `what` names the work
// ("scaling photo.jpg"). Clears the library's error buffer.
Failure ImagingFailed(const std::string& what, const vips::VError& error);
// The first line of the library's error text, without the trailing newline.
std::string ReasonOf(const vips::VError& error);

} // namespace kestor
