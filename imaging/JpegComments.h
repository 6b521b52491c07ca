#pragma once
// The comment segments (COM) of a JPEG file. The decoder reads past them, so a
// photo written again from its pixels would lose them; these carry them over.

#include <cstddef>
#include <string>
#include <vector>

namespace kestor {

// The texts of the comment segments before the image data, in file order.
// Nothing for bytes that are no JPEG. A segment whose length reaches past the
// bytes ends the search: the file is cut short, and what follows is not read.
std::vector<std::string> ReadJpegComments(const unsigned char* data, size_t size);

// `jpeg` with one comment segment per text put in after its application
// segments (where writers put them). A text longer than a segment can hold is
// cut to fit. Bytes that are no JPEG are returned as they are.
std::vector<unsigned char> WithJpegComments(const std::vector<unsigned char>& jpeg,
                                            const std::vector<std::string>& comments);

} // namespace kestor
