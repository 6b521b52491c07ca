#pragma once
// The pixel plumbing every imaging operation shares: bringing any decoded image
// to opaque 8-bit RGB, cutting the centred square, and scaling to an exact size
// with a high-quality kernel.

#include <vips/vips8>

namespace kestor {

// Any decoded image (grey, CMYK, 16-bit, with alpha, palette) as three 8-bit
// sRGB bands; transparent areas are laid on white, as on a fresh white canvas.
vips::VImage AsOpaqueRgb(const vips::VImage& image);

// The centred square whose side is the shorter edge.
vips::VImage CentredSquare(const vips::VImage& image);

// Scaled with Lanczos 3 to exactly width x height (both axes independently).
vips::VImage ResizeExactly(const vips::VImage& image, int width, int height);

// The whole image, or its centred square when `crop` is set, stretched to
// exactly width x height.
vips::VImage ScaleToOutput(const vips::VImage& image, int width, int height, bool crop);

// The image's resolution in dots per inch; a resolution the file does not
// state (or states as 0) reads as 96.
double HorizontalDpi(const vips::VImage& image);
double VerticalDpi(const vips::VImage& image);

// The image tagged with the given resolution in dots per inch.
vips::VImage WithResolution(const vips::VImage& image, double xDpi, double yDpi);

} // namespace kestor
