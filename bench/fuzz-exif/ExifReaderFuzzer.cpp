// libFuzzer target for the JPEG/EXIF header reader: any byte string must be read
// without a crash, an out-of-bounds access, undefined behaviour or a hang, and every
// text field must come back zero-terminated.

#include "imaging/ExifReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

using namespace kestor;

namespace {

template <size_t N> void RequireTerminated(const char (&field)[N]) {
    if (::strnlen(field, N) == N) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ImageInfo info{};
    ExifReader reader;
    reader.ReadJpegMarkers(in, info).Ignore();

    RequireTerminated(info.ExifVersion);
    RequireTerminated(info.CameraMake);
    RequireTerminated(info.CameraModel);
    RequireTerminated(info.DateTime);
    RequireTerminated(info.Comments);
    if (info.IsExif > 1) std::abort();
    return 0;
}
