#pragma once

namespace kestor {

// The photo preview's commands and when each can be used.

enum class PreviewCommand {
    FullScreen,     // "FullScreen": the picture in the full-screen window
    RotateLeft90,   // "Rotate Left 90"
    RotateRight90,  // "Rotate Right 90"
    FlipHorizontal, // "Flip Horizontal"
    FlipVertical,   // "Flip Vertical"
    Add,            // "Add": the thumbnail view's selected photos into the album
    Save,           // "Save": the turned picture over its file
};

struct PreviewState {
    bool HasPicture = false;        // the document holds a decoded picture
    bool ThumbnailSelected = false; // the thumbnail view has a selection
};

// Add needs a selection to add. Turning and saving need a picture (without
// one they would do nothing). FullScreen is always there: without a picture
// the full-screen window shows its background.
bool PreviewCommandEnabled(PreviewCommand command, const PreviewState& state);

} // namespace kestor
