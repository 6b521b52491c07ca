// `kestor-cli info [--json] FILE...`: each picture's ImageInfo record, as the album
// pages would see it. With --json one object per line, for scripts and tests.

#include "CommandRegistry.h"

#include "imaging/ExifReader.h"
#include "imaging/ImagingRuntime.h"
#include "imaging/Picture.h"
#include "imaging/PictureIo.h"
#include "platform/Failure.h"
#include "platform/RegularFile.h"
#include "platform/Utf8Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kestor {

namespace {

using Json = nlohmann::ordered_json;

// The float's shortest decimal form, so 1/160 s prints as 0.00625 and not as the
// double nearest to the float.
double ShortestDouble(float value) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

std::string Text(const char* field, size_t size) {
    return std::string(field, std::find(field, field + size, '\0'));
}

#define KESTOR_TEXT(name) record[#name] = Text(info.name, sizeof info.name)
#define KESTOR_INT(name) record[#name] = info.name
#define KESTOR_FLOAT(name) record[#name] = ShortestDouble(info.name)

// The record's fields in their declared order, under their own names.
Json RecordJson(const std::string& path, const ImageInfo& info) {
    Json record;
    record["path"] = RepairUtf8(path);
    KESTOR_TEXT(ExifVersion);
    KESTOR_TEXT(CameraMake);
    KESTOR_TEXT(CameraModel);
    KESTOR_TEXT(DateTime);
    KESTOR_INT(Height);
    KESTOR_INT(Width);
    KESTOR_INT(Orientation);
    KESTOR_INT(IsColor);
    KESTOR_INT(Process);
    KESTOR_INT(FlashUsed);
    KESTOR_FLOAT(FocalLength);
    KESTOR_FLOAT(ExposureTime);
    KESTOR_FLOAT(ApertureFNumber);
    KESTOR_FLOAT(Distance);
    KESTOR_FLOAT(CCDWidth);
    KESTOR_FLOAT(ExposureBias);
    KESTOR_INT(LightSource);
    KESTOR_INT(MeteringMode);
    KESTOR_INT(ExposureProgram);
    KESTOR_INT(ISOEquivalent);
    KESTOR_INT(CompressionLevel);
    KESTOR_FLOAT(FocalPlaneXRes);
    KESTOR_FLOAT(FocalPlaneYRes);
    KESTOR_FLOAT(FocalPlaneUnit);
    KESTOR_FLOAT(XResolution);
    KESTOR_FLOAT(YResolution);
    KESTOR_FLOAT(ResolutionUnit);
    KESTOR_FLOAT(Brightness);
    KESTOR_TEXT(Comments);
    record["IsExif"] = info.IsExif ? 1 : 0;
    KESTOR_FLOAT(FileSize);
    KESTOR_TEXT(FileName);
    KESTOR_TEXT(FileDate);
    return record;
}

#undef KESTOR_TEXT
#undef KESTOR_INT
#undef KESTOR_FLOAT

// Comments and names may hold bytes that are not UTF-8 (Latin-1 cameras, old
// editors); they print as U+FFFD rather than failing the whole line.
std::string Dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The table is for a terminal: the path is printed as given, so it can be
// copied back into a command.
void PrintTable(const Json& record, const std::string& path) {
    std::cout << path << "\n";
    for (const auto& [key, value] : record.items()) {
        if (key == "path") continue;
        std::string shown = value.is_string() ? value.get<std::string>() : Dump(value);
        std::cout << "  " << key << std::string(18 - std::min<size_t>(key.size(), 17), ' ') << shown
                  << "\n";
    }
}

bool Exists(const std::string& path) {
    struct stat facts {};
    return ::stat(path.c_str(), &facts) == 0;
}

bool HasFrameSize(const ImageInfo& info) {
    return info.Width > 0 && info.Height > 0;
}

Failure CannotOpen(const std::string& path) {
    return MakeFailure(FailureCode::Unreadable, "cannot open " + path);
}

Failure NotAPicture(const std::string& path) {
    return MakeFailure(FailureCode::Invalid, path + " is not a picture");
}

// The reader fills a record for any file it can open; only a JPEG structure
// (EXIF or a frame header) or a decodable file makes it a picture. Pipes and
// devices are not opened at all: reading them could wait forever.
Status ReadInfo(const std::string& path, ImageInfo& info) {
    if (!IsRegularFile(path)) return Exists(path) ? NotAPicture(path) : CannotOpen(path);
    ExifReader reader;
    if (!reader.Read(path, nullptr, info)) return CannotOpen(path);
    if (info.IsExif || HasFrameSize(info)) return Status::Ok();
    // Only files without a JPEG frame need the decoder, for their pixel size.
    Picture picture;
    if (!LoadPicture(path, picture).IsOk()) return NotAPicture(path);
    if (!reader.Read(path, &picture, info)) return CannotOpen(path);
    return Status::Ok();
}

int RunInfo(const std::vector<std::string>& files, bool json) {
    if (!StartImaging()) {
        std::cerr << "kestor-cli info: cannot start the imaging library\n";
        return kExitFailed;
    }
    int exitCode = kExitOk;
    bool first = true;
    for (const std::string& path : files) {
        ImageInfo info{};
        if (Status read = ReadInfo(path, info); !read) {
            std::cerr << "kestor-cli info: " << read.Text() << "\n";
            exitCode = kExitFailed;
            continue;
        }
        Json record = RecordJson(path, info);
        if (json) {
            std::cout << Dump(record) << "\n";
        } else {
            if (!first) std::cout << "\n";
            PrintTable(record, path);
        }
        first = false;
    }
    std::cout.flush();
    StopImaging();
    return exitCode;
}

struct InfoOptions {
    std::vector<std::string> files;
    bool json = false;
};

CommandRegistration registration{{
    "info",
    "Print the picture information (frame, EXIF and file facts) of image files",
    [](CLI::App& sub) {
        auto options = std::make_shared<InfoOptions>();
        sub.add_flag("--json", options->json, "One JSON object per line");
        sub.add_option("FILE", options->files, "Picture files")->required();
        return [options] { return RunInfo(options->files, options->json); };
    },
}};

} // namespace

} // namespace kestor
