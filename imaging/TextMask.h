#pragma once
// Text rendered as a coverage mask in the watermark's font.

#include <memory>
#include <string>
#include <vector>

namespace kestor {

struct TextMask {
    int Width = 0; // the measured size of the text's ink
    int Height = 0;
    std::vector<unsigned char> Coverage; // Width x Height, 0 (none) to 255 (full)
};

// `text` (plain text, not markup) in bold Arial, or the closest installed
// face, at `pointSize` points for a canvas of `dpi` dots per inch, anti-aliased.
// Masks are kept for reuse: an album stamps the same text on every photo.
// Returns null when the text has no ink or cannot be rendered.
std::shared_ptr<const TextMask> RenderTextMask(const std::string& text, int pointSize, double dpi);

// Sets text rendering up (fonts found, font map made) by rendering once, the
// first time it is called. Call it on one thread before starting threads that
// render text, so that none of them is the first. Safe to call again; false
// when no text can be rendered.
bool StartTextRendering();

} // namespace kestor
