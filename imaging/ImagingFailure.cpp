/*
 * Builds the Failure values the imaging code returns, each pairing a FailureCode with a sentence
 * that names the path or work concerned. The library's own error text is cut to its first line and
 * appended after a colon when it is not empty.
 */
#include "imaging/ImagingFailure.h"

#include <vips/vips8>

namespace kestor {

Failure ImagingUnavailable() {
    return MakeFailure(FailureCode::Internal, "The image library could not be started");
}

Failure CannotDecode(const std::string& path, const std::string& why) {
    std::string text = "Cannot read the picture " + path;
    if (!why.empty()) text += ": " + why;
    return MakeFailure(FailureCode::Unreadable, text);
}

Failure CannotWritePicture(const std::string& path) {
    return MakeFailure(FailureCode::Unwritable, "Cannot write " + path);
}

Failure NoPicture() {
    return MakeFailure(FailureCode::Invalid, "There is no picture to write");
}

// Example: 0 and 5 give "An image of 0 x 5 pixels holds no pixel to write".
Failure EmptyImageSize(int boxWidth, int boxHeight) {
    return MakeFailure(FailureCode::Invalid, "An image of " + std::to_string(boxWidth) + " x " +
                                                 std::to_string(boxHeight) +
                                                 " pixels holds no pixel to write");
}

std::string ReasonOf(const vips::VError& error) {
    std::string text = error.what();
    // Only the first line is kept, because the library's error text can run over several lines.
    const std::string::size_type end = text.find('\n');
    if (end != std::string::npos) text.erase(end);
    return text;
}

Failure ImagingFailed(const std::string& what, const vips::VError& error) {
    std::string reason = ReasonOf(error);
    // Clearing the library's error buffer keeps this error's text out of later errors raised in
    // the process.
    vips_error_clear();
    std::string text = "The image library failed " + what;
    // An empty reason leaves the sentence without a trailing colon.
    if (!reason.empty()) text += ": " + reason;
    return MakeFailure(FailureCode::Internal, text);
}

} // namespace kestor
