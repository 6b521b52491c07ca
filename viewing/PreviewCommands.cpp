/*
 * Maps each preview command, given whether a picture is loaded and a thumbnail selected, to
 * whether it can be used.
 */
#include "viewing/PreviewCommands.h"

namespace kestor {

bool PreviewCommandEnabled(PreviewCommand command, const PreviewState& state) {
    switch (command) {
    case PreviewCommand::FullScreen:
        return true;
    case PreviewCommand::Add:
        return state.ThumbnailSelected;
    case PreviewCommand::RotateLeft90:
    case PreviewCommand::RotateRight90:
    case PreviewCommand::FlipHorizontal:
    case PreviewCommand::FlipVertical:
    case PreviewCommand::Save:
        return state.HasPicture;
    }
    // Reached only for a value outside the enum, which then stays disabled.
    return false;
}

} // namespace kestor
