#include "imaging/FitRect.h"

#include "imaging/Picture.h"

#include <algorithm>

namespace kestor {

namespace {

// The halving is done on the unsigned difference, as the album pages have
// always been laid out; the fitted side never exceeds the box side.
int CentredOffset(int boxSide, int fittedSide) {
    return static_cast<int>(static_cast<unsigned>(boxSide - fittedSide) / 2u);
}

} // namespace

FitResult FitRect(int width, int height, int boxWidth, int boxHeight) {
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return {};

    // The picture's ratio is taken in double precision and the box's in single
    // precision: which side touches the box in the borderline cases depends on it.
    const double ratio = static_cast<double>(height) / width;
    const float boxRatio = static_cast<float>(boxHeight) / static_cast<float>(boxWidth);

    FitResult result;
    if (ratio > boxRatio) {
        const int fittedWidth = std::min(boxWidth, static_cast<int>(boxHeight / ratio));
        result.Left = CentredOffset(boxWidth, fittedWidth);
        result.Top = 0;
        result.Right = result.Left + fittedWidth;
        result.Bottom = boxHeight;
        return result;
    }
    const int fittedHeight = std::min(boxHeight, static_cast<int>(boxWidth * ratio));
    result.Left = 0;
    result.Top = CentredOffset(boxHeight, fittedHeight);
    result.Right = boxWidth;
    result.Bottom = result.Top + fittedHeight;
    return result;
}

FitResult FitRect(const Picture& picture, int boxWidth, int boxHeight) {
    if (!picture.IsValid()) return {};
    return FitRect(picture.Width(), picture.Height(), boxWidth, boxHeight);
}

} // namespace kestor
