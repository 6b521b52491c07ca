#pragma once
// What the desktop program tells the user after a run that left photos out:
// how many, which, and why, so that a missing photo is never a surprise on
// the published album.

#include "generation/GenerationPipeline.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace kestor {

// One photo's line: the reason, which names the file, or the path followed by
// the reason when the reason does not name it.
std::string SkippedPhotoLine(const SkippedPhoto& photo);

// The notice for `outcome`, listing at most `most` photos; empty when the run
// left no photo out.
std::string SkippedPhotosNotice(const GenerationOutcome& outcome, size_t most = 10);

} // namespace kestor
