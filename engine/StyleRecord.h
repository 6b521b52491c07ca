#pragma once
// The chosen style's border settings, read from the style description
// (StyleConfig/PredefinedVariableZone/{MainImage,ThumbImage}/Border).

#include <cstdint>
#include <string>

namespace kestor {

struct BorderStyle {
    int32_t Size = 0;
    std::string Color; // at most 63 characters each, as the record always held
    std::string Name;
    std::string Style;
};

struct StyleRecord {
    int32_t LoadResult = -1; // 0 once a description was read whole
    BorderStyle Main;
    BorderStyle Thumb;

    bool IsLoaded() const { return LoadResult == 0; }
};

// Reads the description at `path` into `style`; returns the load result
// (0 or -1), which is also stored in style.LoadResult.
int ReadStyleDescription(const std::string& path, StyleRecord& style);

} // namespace kestor
