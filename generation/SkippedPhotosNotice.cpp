#include "generation/SkippedPhotosNotice.h"

namespace kestor {

std::string SkippedPhotoLine(const SkippedPhoto& photo) {
    if (photo.Reason.empty()) return photo.Path;
    if (photo.Reason.find(photo.Path) != std::string::npos) return photo.Reason;
    return photo.Path + ": " + photo.Reason;
}

std::string SkippedPhotosNotice(const GenerationOutcome& outcome, size_t most) {
    const size_t count = outcome.Skipped.size();
    if (count == 0) return std::string();
    std::string text = count == 1 ? "1 photo could not be read and was left out of the album:"
                                  : std::to_string(count) +
                                        " photos could not be read and were left out of the album:";
    const size_t listed = std::min(most, outcome.Skipped.size());
    for (size_t i = 0; i < listed; ++i)
        text += "\n" + SkippedPhotoLine(outcome.Skipped[i]);
    if (count > listed) text += "\n... and " + std::to_string(count - listed) + " more.";
    return text;
}

} // namespace kestor
