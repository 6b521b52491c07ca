#include "imaging/CameraData.h"

#include "imaging/ExifPreview.h"
#include "imaging/ImageEncoders.h"
#include "imaging/JpegComments.h"
#include "imaging/PictureIo.h"
#include "imaging/Resampling.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace kestor {

using vips::VImage;

namespace {

constexpr const char* kExifField = "exif-data";
constexpr const char* kOrientationField = "orientation";
// The camera's preview: the thumbnail directory's tags, and the preview the
// library lifts out of the block (the writer would put it back).
constexpr const char* kPreviewFields[] = {"exif-ifd1-", "exif-thumbnail", "jpeg-thumbnail-data"};
// The fields that carry camera data; the writer rebuilds the EXIF block from
// "exif-data" and the "exif-ifdN-" tags, and drops a tag whose field is gone.
constexpr const char* kKeptPrefixes[] = {"exif-", "xmp-data", "iptc-data", VIPS_META_ICC_NAME};

bool StartsWith(const char* text, const char* prefix) {
    return g_str_has_prefix(text, prefix) != 0;
}

bool IsCameraField(const char* name) {
    for (const char* preview : kPreviewFields)
        if (StartsWith(name, preview)) return false;
    for (const char* prefix : kKeptPrefixes)
        if (StartsWith(name, prefix)) return true;
    return false;
}

struct FieldNamesRelease {
    void operator()(gchar** names) const { g_strfreev(names); }
};

void CopyCameraFields(const VImage& from, VImage& to) {
    const std::unique_ptr<gchar*, FieldNamesRelease> names(vips_image_get_fields(from.get_image()));
    for (gchar** name = names.get(); *name; ++name) {
        if (!IsCameraField(*name)) continue;
        GValue value = G_VALUE_INIT;
        if (vips_image_get(from.get_image(), *name, &value) != 0) {
            vips_error_clear();
            continue;
        }
        vips_image_set(to.get_image(), *name, &value);
        g_value_unset(&value);
    }
}

std::vector<unsigned char> BlobOf(const VImage& image, const char* field) {
    if (!image.get_image() || image.get_typeof(field) == 0) return {};
    size_t size = 0;
    const auto* data = static_cast<const unsigned char*>(image.get_blob(field, &size));
    return std::vector<unsigned char>(data, data + size);
}

std::vector<unsigned char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

// A colour profile as a file for as long as the library reads it: the
// library takes output profiles only by name.
class ProfileFile {
public:
    explicit ProfileFile(const std::vector<unsigned char>& profile) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestor-icc-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) return;
        path_ = pattern;
        const bool written =
            ::write(fd, profile.data(), profile.size()) == static_cast<ssize_t>(profile.size());
        ::close(fd);
        if (!written) Remove();
    }
    ~ProfileFile() { Remove(); }
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    bool IsReady() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }

private:
    void Remove() {
        if (!path_.empty()) ::unlink(path_.c_str());
        path_.clear();
    }

    std::string path_;
};

// The sRGB numbers brought into the photo's own profile, as it stored them.
VImage InProfileColours(const VImage& srgb, const std::vector<unsigned char>& profile) {
    if (profile.empty()) return srgb;
    const ProfileFile file(profile);
    if (!file.IsReady()) return srgb;
    try {
        // The profile is read while the conversion is set up; the pixels are
        // converted in memory here, before the file goes.
        return srgb
            .icc_transform(file.Path().c_str(),
                           VImage::option()->set("input_profile", "srgb")->set("depth", 8))
            .copy_memory();
    } catch (const vips::VError&) {
        // The profile was ignored when the photo was read, its numbers taken
        // as sRGB: written back the same way, the photo reads as before.
        vips_error_clear();
        return srgb;
    }
}

void RemovePreviewFields(VImage& image) {
    const std::unique_ptr<gchar*, FieldNamesRelease> names(
        vips_image_get_fields(image.get_image()));
    for (gchar** name = names.get(); *name; ++name)
        for (const char* preview : kPreviewFields)
            if (StartsWith(*name, preview)) image.remove(*name);
}

// The EXIF block without the link to its preview, set on `image`.
void DropExifPreview(VImage& image) {
    std::vector<unsigned char> exif = BlobOf(image, kExifField);
    if (!UnlinkExifPreview(exif.data(), exif.size())) return;
    vips_image_set_blob_copy(image.get_image(), kExifField, exif.data(), exif.size());
}

} // namespace

CameraData ReadCameraData(const std::string& path) {
    CameraData data;
    try {
        const VImage header = OpenImageFile(path);
        // Held apart from the file, which the save replaces.
        VImage fields = VImage::black(1, 1);
        CopyCameraFields(header, fields);
        data.Fields = fields;
    } catch (const vips::VError&) {
        vips_error_clear();
        return data;
    }
    const std::vector<unsigned char> bytes = FileBytes(path);
    data.Comments = ReadJpegComments(bytes.data(), bytes.size());
    return data;
}

VImage WithCameraData(const VImage& upright, const CameraData& data) {
    const VImage bare = WithResolutionOnly(upright);
    if (!data.Fields.get_image()) return bare;
    VImage prepared = InProfileColours(bare, BlobOf(data.Fields, VIPS_META_ICC_NAME)).copy();
    CopyCameraFields(data.Fields, prepared);
    DropExifPreview(prepared);
    // Setting an EXIF block makes the library read it back into fields: the
    // preview, the orientation and the resolution as the camera wrote them.
    // The writer puts those fields into the block it rebuilds, so they must
    // say what is written now.
    RemovePreviewFields(prepared);
    prepared.set(kOrientationField, 1);
    return WithResolution(prepared, HorizontalDpi(bare), VerticalDpi(bare));
}

} // namespace kestor
