// The camera preview in a photo's EXIF block: found exactly where exiftool
// finds it, never read outside a broken block, and taken for a list thumbnail
// only when it shows the photo in enough detail.

#include "ImagingTestSupport.h"

#include "imaging/ExifPreview.h"
#include "imaging/PictureIo.h"
#include "imaging/PictureTransforms.h"

#include "tests/support/ShellCommand.h"

#include <cstdint>
#include <optional>
#include <vector>

using namespace kestor;

using namespace imaging_test;
namespace fs = std::filesystem;

namespace {

const fs::path kPhotos = fs::path(KESTOR_CORPUS_DIR) / "photos";

// TIFF field type codes: 3 is SHORT (16 bits) and 4 is LONG (32 bits); Entry writes the value
// differently for each.
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;

// What goes into a synthetic EXIF block; the defaults make a sound one: IFD0
// with one entry at 8, IFD1 with the two JPEG tags at 26, ten JPEG bytes at 56.
struct BlockSpec {
    // A label for failure messages; it is also the first field, so the case lists can build a spec
    // positionally from what, bigEndian and exifPrefix.
    const char* what;
    bool bigEndian = false;
    bool exifPrefix = true;
    const char* byteOrder = nullptr; // overrides "II" / "MM"
    uint32_t magic = 42;
    // Layout of the sound block: the header takes 8 bytes, and IFD0 at 8 takes 2 + 12 + 4 = 18,
    // which puts IFD1 at 26. IFD1 takes 2 + 2 x 12 + 4 = 30, which puts the preview at 56. The 10
    // preview bytes bring the TIFF structure to 66 bytes.
    uint32_t ifd0Next = 26;
    uint32_t ifd1Count = 2;
    uint16_t tagType = kLong;
    uint32_t tagCount = 1;
    uint32_t jpegOffset = 56;
    uint32_t jpegLength = 10;
    bool withLengthTag = true;
    bool jpegTagsInIfd0 = false;
    bool jpegStartsRight = true;
    // Applied to the TIFF bytes before the "Exif" prefix is added, so a value of 0 still leaves
    // the 6-byte prefix.
    size_t truncateTo = SIZE_MAX; // bytes of the TIFF structure kept
};

// Appends bytes in the byte order the block declares, so one builder serves both "II" and "MM"
// blocks.
class BlockWriter {
public:
    explicit BlockWriter(bool bigEndian) : bigEndian_(bigEndian) {}

    void U16(uint32_t value) { Put(value, 2); }
    void U32(uint32_t value) { Put(value, 4); }
    void Byte(uint8_t value) { bytes_.push_back(value); }
    // An entry holding one number in its value field.
    void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        // A 12-byte IFD entry: tag, type, count, then a 4-byte value field. A SHORT sits in the
        // first two bytes of that field and is padded with zeros.
        U16(tag);
        U16(type);
        U32(count);
        if (type == kShort) {
            U16(value);
            U16(0);
        } else {
            U32(value);
        }
    }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    void Put(uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            // For example, 0x0102 written as 2 bytes comes out 01 02 in big endian and 02 01 in
            // little endian.
            const int shift = bigEndian_ ? 8 * (size - 1 - i) : 8 * i;
            bytes_.push_back(static_cast<uint8_t>(value >> shift));
        }
    }

    bool bigEndian_;
    std::vector<uint8_t> bytes_;
};

void WriteJpegTags(BlockWriter& out, const BlockSpec& spec) {
    // Tag 0x0201 holds the preview's offset and 0x0202 its length; both use the spec's type and
    // count, so the hostile cases can corrupt both together.
    out.Entry(0x0201, spec.tagType, spec.tagCount, spec.jpegOffset);
    if (spec.withLengthTag) out.Entry(0x0202, spec.tagType, spec.tagCount, spec.jpegLength);
}

std::vector<uint8_t> MakeBlock(const BlockSpec& spec) {
    BlockWriter tiff(spec.bigEndian);
    // byteOrder only changes the two marker bytes; numbers are still written in the order
    // bigEndian chooses, so "IM" makes a block that is otherwise sound.
    const char* order = spec.byteOrder ? spec.byteOrder : spec.bigEndian ? "MM" : "II";
    tiff.Byte(static_cast<uint8_t>(order[0]));
    tiff.Byte(static_cast<uint8_t>(order[1]));
    tiff.U16(spec.magic);
    tiff.U32(8);
    // IFD0 at 8: an orientation entry, or the JPEG tags, then the link.
    tiff.U16(spec.jpegTagsInIfd0 ? (spec.withLengthTag ? 2 : 1) : 1);
    // When IFD0 carries the JPEG tags it holds 2 entries and so grows to 30 bytes; IFD1 and the
    // preview then move back by 12 bytes. Only the self-link case uses this.
    if (spec.jpegTagsInIfd0)
        WriteJpegTags(tiff, spec);
    else
        tiff.Entry(0x0112, kShort, 1, 1);
    // The link from IFD0 to the next directory; 0 means no IFD1. It is also the 4-byte field that
    // UnlinkExifPreview may change.
    tiff.U32(spec.ifd0Next);
    // IFD1 at 26 (with one entry in IFD0).
    tiff.U16(spec.ifd1Count);
    WriteJpegTags(tiff, spec);
    // Without a length tag, a compression entry takes its place, so IFD1 keeps two entries and the
    // preview stays at 56.
    if (!spec.withLengthTag) tiff.Entry(0x0103, kShort, 1, 6);
    tiff.U32(0);
    // The preview at 56: a start-of-image marker and a little more.
    tiff.Byte(spec.jpegStartsRight ? 0xFF : 0x00);
    // When jpegStartsRight is false the byte before this one is 0x00, so the preview no longer
    // begins with the FF D8 start marker.
    tiff.Byte(0xD8);
    for (int i = 0; i < 6; ++i)
        tiff.Byte(static_cast<uint8_t>(0x10 + i));
    tiff.Byte(0xFF);
    tiff.Byte(0xD9);

    std::vector<uint8_t>& bytes = tiff.Bytes();
    // For example, 40 keeps the header, IFD0 and the first 14 bytes of IFD1, which spans bytes 26
    // to 55.
    if (spec.truncateTo < bytes.size()) bytes.resize(spec.truncateTo);
    if (!spec.exifPrefix) return bytes;
    // Offsets inside the TIFF structure count from its own start, so with this 6-byte prefix the
    // preview found at 56 lies at 62 in the block.
    std::vector<uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
    block.insert(block.end(), bytes.begin(), bytes.end());
    return block;
}

std::optional<ExifPreviewSpan> Find(const std::vector<uint8_t>& block) {
    return FindExifPreview(block.data(), block.size());
}

// A span must always lie inside the block it was found in.
void ExpectInside(const std::optional<ExifPreviewSpan>& span, size_t size) {
    // Finding nothing is always acceptable; a span that is found must fall inside the block.
    if (!span) return;
    EXPECT_GT(span->Length, 0u);
    EXPECT_LE(span->Offset, size);
    // Written as a subtraction so it cannot overflow; the check above ensures Offset is at most
    // size.
    EXPECT_LE(span->Length, size - span->Offset);
}

} // namespace

// ------------------------------------------------------- The block walk

TEST(ExifPreview, FindsTheThumbnailDirectorysJpeg) {
    // Positional fields: the label, then bigEndian, then exifPrefix; with the prefix the expected
    // offset is 56 + 6 = 62.
    const BlockSpec found[] = {
        {"little endian"},
        {"big endian", true},
        {"bare TIFF structure", false, false},
        {"big endian, bare", true, false},
    };
    for (const BlockSpec& spec : found) {
        const std::optional<ExifPreviewSpan> span = Find(MakeBlock(spec));
        ASSERT_TRUE(span) << spec.what;
        EXPECT_EQ(span->Offset, spec.exifPrefix ? 62u : 56u) << spec.what;
        EXPECT_EQ(span->Length, 10u) << spec.what;
    }
    // SHORT-typed offset and length: 56 and 10 fit in 16 bits, and in big endian they sit at the
    // start of the value field.
    BlockSpec shortTags{"SHORT typed tags, big endian", true};
    shortTags.tagType = kShort;
    ASSERT_TRUE(Find(MakeBlock(shortTags)));
    EXPECT_EQ(Find(MakeBlock(shortTags))->Offset, 62u);
}

TEST(ExifPreview, FindsNothingInBrokenOrHostileBlocks) {
    // Starts from the sound default block and applies exactly one change, so each case breaks just
    // one thing.
    auto with = [](const char* what, auto change) {
        BlockSpec spec{what};
        change(spec);
        return spec;
    };
    const BlockSpec cases[] = {
        with("no IFD1", [](BlockSpec& s) { s.ifd0Next = 0; }),
        with("IFD1 past the end", [](BlockSpec& s) { s.ifd0Next = 5000; }),
        with("IFD1 just short of the end", [](BlockSpec& s) { s.ifd0Next = 65; }),
        with("IFD0 links to itself",
             [](BlockSpec& s) {
                 // IFD0 holds the JPEG tags and its link points back to itself; no preview may be
                 // reported from this loop.
                 s.ifd0Next = 8;
                 s.jpegTagsInIfd0 = true;
             }),
        with("IFD1 counts more entries than the block holds",
             [](BlockSpec& s) { s.ifd1Count = 500; }),
        with("IFD1 counts 65535 entries", [](BlockSpec& s) { s.ifd1Count = 0xFFFF; }),
        with("preview offset past the end", [](BlockSpec& s) { s.jpegOffset = 4000; }),
        with("preview runs past the end", [](BlockSpec& s) { s.jpegLength = 11; }),
        with("offset and length overflow",
             [](BlockSpec& s) {
                 // Offset plus length wraps to 0x10 in 32-bit arithmetic, which would seem to lie
                 // inside the 66 bytes.
                 s.jpegOffset = 0xFFFFFFF0u;
                 s.jpegLength = 0x20;
             }),
        with("zero length", [](BlockSpec& s) { s.jpegLength = 0; }),
        with("no length tag", [](BlockSpec& s) { s.withLengthTag = false; }),
        with("tags of two values", [](BlockSpec& s) { s.tagCount = 2; }),
        with("tags as text", [](BlockSpec& s) { s.tagType = 2; }),
        with("no JPEG at the offset", [](BlockSpec& s) { s.jpegStartsRight = false; }),
        with("unknown byte order", [](BlockSpec& s) { s.byteOrder = "IM"; }),
        with("not TIFF's magic number", [](BlockSpec& s) { s.magic = 43; }),
        with("cut inside IFD1", [](BlockSpec& s) { s.truncateTo = 40; }),
        with("cut inside the header", [](BlockSpec& s) { s.truncateTo = 5; }),
        with("only the Exif prefix", [](BlockSpec& s) { s.truncateTo = 0; }),
    };
    // The last check passes a null pointer with a nonzero size, which must also yield nothing.
    for (const BlockSpec& spec : cases)
        EXPECT_FALSE(Find(MakeBlock(spec))) << spec.what;
    EXPECT_FALSE(FindExifPreview(nullptr, 100));
}

TEST(ExifPreview, UnlinkingLeavesTheBlockWithoutAPreviewAndTheRestAsItWas) {
    const struct {
        BlockSpec spec;
        bool unlinked;
    } cases[] = {
        {{"little endian"}, true},
        {{"big endian", true}, true},
        {{"bare TIFF structure", false, false}, true},
        {[] {
             // With no link to IFD1 there is nothing to unlink, so the block must come back
             // unchanged and the call must return false.
             BlockSpec s{"no IFD1"};
             s.ifd0Next = 0;
             return s;
         }(),
         false},
        {[] {
             BlockSpec s{"cut inside IFD0"};
             // A cut at 20 falls inside IFD0 before its 4-byte link, so there is no link to clear.
             s.truncateTo = 20;
             return s;
         }(),
         false},
        {[] {
             BlockSpec s{"unknown byte order"};
             s.byteOrder = "IM";
             return s;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec.what);
        const std::vector<uint8_t> before = MakeBlock(c.spec);
        std::vector<uint8_t> block = before;
        // Whether it unlinks or not, the block must afterwards hold no preview that Find can see.
        EXPECT_EQ(UnlinkExifPreview(block.data(), block.size()), c.unlinked);
        EXPECT_FALSE(Find(block));
        size_t changed = 0;
        for (size_t i = 0; i < block.size(); ++i)
            changed += block[i] != before[i];
        // A successful unlink may touch at most the 4 link bytes; a failed one may touch none.
        EXPECT_LE(changed, c.unlinked ? 4u : 0u); // only the link's bytes
    }
    EXPECT_FALSE(UnlinkExifPreview(nullptr, 10));
}

TEST(ExifPreview, NeverReachesOutsideADamagedBlock) {
    // Every cut and every byte set to 0x00 or 0xFF, in both byte orders: the
    // walk stays inside the block (the sanitizer build checks the reads).
    for (bool bigEndian : {false, true}) {
        BlockSpec spec{"damaged", bigEndian};
        const std::vector<uint8_t> sound = MakeBlock(spec);
        // Every shorter prefix, from empty up to one byte short of the whole block, is tried.
        for (size_t size = 0; size < sound.size(); ++size) {
            const std::vector<uint8_t> cut(sound.begin(), sound.begin() + size);
            ExpectInside(Find(cut), size);
        }
        // Every byte of the prefixed block is set to 0x00 and to 0xFF in turn, in each byte order;
        // only containment is checked, not whether a span is found.
        for (size_t at = 0; at < sound.size(); ++at) {
            for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF)}) {
                std::vector<uint8_t> damaged = sound;
                damaged[at] = value;
                ExpectInside(Find(damaged), damaged.size());
            }
        }
    }
}

TEST(ExifPreview, FindsTheSameBytesAsExiftoolInCameraPhotos) {
    TempFolder folder;
    // exiftool writes each photo's thumbnail bytes to <stem>.bin in the temporary folder; a photo
    // without a thumbnail gets no file, and its expected bytes stay empty.
    const CommandResult extracted =
        RunCommand("exiftool -q -q -b -ThumbnailImage -w " + ShellQuoted(folder.Path() + "%f.bin") +
                   " " + ShellQuoted(kPhotos.string()) + "/*.jpg");
    ASSERT_NE(extracted.status, -1) << "exiftool is needed";
    StartLibrary();
    int withPreview = 0;
    int photos = 0;
    for (const auto& entry : fs::directory_iterator(kPhotos)) {
        if (entry.path().extension() != ".jpg") continue;
        ++photos;
        const std::string name = entry.path().filename().string();
        const fs::path theirs = fs::path(folder.Path()) / (entry.path().stem().string() + ".bin");
        const std::string expected = fs::exists(theirs) ? ReadFileBytes(theirs.string()) : "";
        std::string ours;
        const VImage header = VImage::new_from_file(entry.path().c_str());
        // The EXIF block is taken from the image header's exif-data blob; a photo without one
        // expects no preview.
        if (header.get_typeof("exif-data") != 0) {
            size_t size = 0;
            const auto* block = static_cast<const uint8_t*>(header.get_blob("exif-data", &size));
            if (const std::optional<ExifPreviewSpan> span = FindExifPreview(block, size))
                ours.assign(reinterpret_cast<const char*>(block) + span->Offset, span->Length);
        }
        // The sizes are compared on their own so that a mismatch shows up as two numbers rather
        // than as a byte dump.
        EXPECT_EQ(ours.size(), expected.size()) << name;
        EXPECT_TRUE(ours == expected) << name;
        if (!expected.empty()) ++withPreview;
    }
    EXPECT_GE(photos, 20);
    // The corpus must contain enough previews for the comparison to cover both byte orders.
    EXPECT_GE(withPreview, 15); // both byte orders among them
}

// ------------------------------------------- List thumbnails from the preview

namespace {

// Each band's mean.
std::vector<double> MeanColour(const VImage& image) {
    std::vector<double> means;
    for (int band = 0; band < image.bands(); ++band)
        means.push_back(image[band].avg());
    return means;
}

// How far apart two thumbnails are in their layout: both brought to 12 x 8,
// the mean absolute difference of the pixels.
double LayoutDifference(const VImage& a, const VImage& b) {
    // Scaling each axis on its own brings thumbnails of any shape to the same 12 x 8 grid.
    const VImage coarseA =
        a.resize(12.0 / a.width(), VImage::option()->set("vscale", 8.0 / a.height()));
    const VImage coarseB =
        b.resize(12.0 / b.width(), VImage::option()->set("vscale", 8.0 / b.height()));
    // The difference is taken in float so that negative values survive until abs; the result is
    // mean levels per pixel and band.
    return (coarseA.cast(VIPS_FORMAT_FLOAT) - coarseB.cast(VIPS_FORMAT_FLOAT)).abs().avg();
}

Picture DecodedThumbnail(const std::string& path, double scale = 1.0) {
    Picture picture;
    // The photo is decoded in full and then reduced, which gives the reference that the preview
    // path is judged against.
    EXPECT_TRUE(LoadPicture(path, picture)) << path;
    return MakeThumbnail(picture, scale);
}

void ExpectColour(const VImage& image, int x, int y, std::vector<double> rgb, const char* what) {
    // A tolerance of 12 levels per band allows for JPEG compression of the solid colours.
    const std::vector<double> pixel = PixelAt(image, x, y);
    for (size_t band = 0; band < 3; ++band)
        EXPECT_NEAR(pixel[band], rgb[band], 12.0) << what << " at " << x << "," << y;
}

// A photo `main` whose EXIF block carries `preview` as its thumbnail, the way
// a camera writes it (exiftool puts it into IFD1).
std::string PhotoWithPreview(const TempFolder& folder, const std::string& name, const VImage& main,
                             const VImage& preview) {
    const std::string path = folder.File(name + ".jpg");
    const std::string previewPath = folder.File(name + "-preview.jpg");
    main.jpegsave(path.c_str(), VImage::option()->set("Q", 90));
    preview.jpegsave(previewPath.c_str(), VImage::option()->set("Q", 90)->set("strip", true));
    // -ThumbnailImage<=file makes exiftool store that file's bytes as the thumbnail; the argument
    // is quoted so the shell does not read '<' as a redirect.
    const CommandResult written =
        RunCommand("exiftool -q -q -overwrite_original " +
                   ShellQuoted("-ThumbnailImage<=" + previewPath) + " " + ShellQuoted(path));
    EXPECT_EQ(written.status, 0) << "exiftool could not write the preview of " << name;
    return path;
}

// A preview with the photo (`inside` rows of `rgb`) between black bars.
VImage Letterboxed(int width, int height, int inside, const std::vector<double>& rgb) {
    // The bars are black above and below; for 120 rows with 107 inside, the photo starts at row 6
    // and fills rows 6 to 112.
    return Solid(width, height, {0, 0, 0})
        .insert(Solid(width, inside, rgb), 0, (height - inside) / 2);
}

const std::vector<double> kBlue = {20, 40, 200};
const std::vector<double> kRed = {200, 30, 30};
const std::vector<double> kGreen = {30, 180, 60};

} // namespace

TEST(PreviewThumbnail, LooksLikeTheDecodedPhotoInCameraPhotos) {
    StartLibrary();
    // Unrelated photos lie 40 or more apart in layout; the same photo's
    // preview within a few levels. The Ricoh preview is the 3:2 photo squeezed
    // to 4:3, darker in its own way: 13.5 whole, near 17 if cut as though it
    // were letterboxed.
    struct Case {
        // A corpus file name inside kPhotos.
        const char* photo;
        const char* what;
        // How far the preview thumbnail may lie from the decoded one in LayoutDifference.
        double layoutLimit;
    };
    const Case cases[] = {
        {"hdr-canon_hdr_NO.jpg", "4:3 photo, 4:3 preview, little endian", 5.0},
        {"exif-org-nikon-e950.jpg", "4:3, little endian", 5.0},
        {"gps-DSCN0010.jpg", "4:3, little endian", 5.0},
        {"exif-org-kodak-dc240.jpg", "4:3, big endian", 5.0},
        {"exif-org-ricoh-rdc5300.jpg", "3:2 photo squeezed into a 4:3 preview, big endian", 15.0},
    };
    for (const Case& c : cases) {
        const std::string path = (kPhotos / c.photo).string();
        Picture fromPreview;
        ASSERT_TRUE(MakeThumbnailFromPreview(path, fromPreview)) << c.photo;
        // At scale 1 the list thumbnail slot is 120 x 80.
        ASSERT_EQ(fromPreview.Width(), 120) << c.photo;
        ASSERT_EQ(fromPreview.Height(), 80) << c.photo;
        ASSERT_EQ(fromPreview.Image.bands(), 3) << c.photo;
        const Picture decoded = DecodedThumbnail(path);
        const std::vector<double> previewMean = MeanColour(fromPreview.Image);
        const std::vector<double> decodedMean = MeanColour(decoded.Image);
        for (size_t band = 0; band < 3; ++band)
            EXPECT_NEAR(previewMean[band], decodedMean[band], 8.0) << c.photo << " band " << band;
        // A wrong crop or another picture moves the layout, not only the mean.
        EXPECT_LT(LayoutDifference(fromPreview.Image, decoded.Image), c.layoutLimit) << c.what;
        // The file's thumbnail is the preview's.
        Picture fromFile;
        ASSERT_TRUE(MakeThumbnailFromFile(path, fromFile)) << c.photo;
        // The general thumbnail path must choose the preview for these photos; Psnr is required to
        // return exactly 99.0 against the preview's result.
        EXPECT_EQ(Psnr(fromFile.Image, fromPreview.Image), 99.0) << c.photo;
    }
}

TEST(PreviewThumbnail, IsLeftForTheDecodeWhenItCannotServe) {
    StartLibrary();
    const char* const decodedOnly[] = {
        "Canon_40D.jpg",               // a 68 x 46 preview, smaller than the slot
        "mobile-HMD_Nokia_8.3_5G.jpg", // EXIF without a thumbnail directory
        "Fujifilm_FinePix_E500.jpg",   // no preview at all
    };
    for (const char* photo : decodedOnly) {
        const std::string path = (kPhotos / photo).string();
        Picture thumbnail;
        // A refusal must leave the Picture invalid, so the same object can then be filled by the
        // decode path.
        EXPECT_FALSE(MakeThumbnailFromPreview(path, thumbnail)) << photo;
        EXPECT_FALSE(thumbnail.IsValid()) << photo;
        ASSERT_TRUE(MakeThumbnailFromFile(path, thumbnail)) << photo;
        // The fallback must give what the decode gives, within 3 levels of layout.
        EXPECT_LT(LayoutDifference(thumbnail.Image, DecodedThumbnail(path).Image), 3.0) << photo;
    }
}

TEST(PreviewThumbnail, TakesThePreviewOnlyWhenItShowsThePhotoInDetail) {
    StartLibrary();
    TempFolder folder;
    // A 3:2 photo letterboxed into a 4:3 preview: 160 x 107 between black bars.
    const VImage letterboxed = Letterboxed(160, 120, 107, kGreen);
    // The same photo squeezed into the preview, its top edge red.
    const VImage squeezed = Solid(160, 120, kGreen).insert(Solid(160, 12, kRed), 0, 0);
    struct Case {
        const char* what;
        VImage main;
        VImage preview;
        double scale;
        bool usesPreview;
        std::vector<double> top, middle; // the thumbnail's colours on row 0 and in its middle
    };
    // A preview is taken only when its usable part covers the slot and has the photo's shape. A
    // 160 x 120 preview fills 120 x 80 at scale 1 but not the larger 2x slot, while 300 x 200
    // does. A portrait photo under a 4:3 preview has another shape. The last case keeps only 64
    // rows once its bars are cut, fewer than the slot's 80.
    const Case cases[] = {
        {"same shape, big enough", Solid(600, 450, kBlue), Solid(160, 120, kRed), 1.0, true, kRed,
         kRed},
        {"same shape, too small at 2x", Solid(600, 450, kBlue), Solid(160, 120, kRed), 2.0, false,
         kBlue, kBlue},
        {"large enough at 2x", Solid(900, 600, kBlue), Solid(300, 200, kRed), 2.0, true, kRed,
         kRed},
        {"letterboxed: the bars are cut off", Solid(600, 400, kGreen), letterboxed, 1.0, true,
         kGreen, kGreen},
        {"squeezed: nothing is cut", Solid(600, 400, kGreen), squeezed, 1.0, true, kRed, kGreen},
        {"another picture's shape", Solid(300, 900, kBlue), Solid(160, 120, kRed), 1.0, false,
         kBlue, kBlue},
        {"16:9 letterboxed", Solid(1600, 900, kBlue), Letterboxed(160, 120, 90, kRed), 1.0, true,
         kRed, kRed},
        {"too small once the bars are cut", Solid(2000, 1000, kBlue),
         Letterboxed(128, 96, 64, kRed), 1.0, false, kBlue, kBlue},
    };
    // Counts the cases so that each photo gets its own file name.
    int made = 0;
    for (const Case& c : cases) {
        const std::string path =
            PhotoWithPreview(folder, "photo" + std::to_string(made++), c.main, c.preview);
        Picture fromPreview;
        EXPECT_EQ(MakeThumbnailFromPreview(path, fromPreview, c.scale).IsOk(), c.usesPreview)
            << c.what;
        Picture thumbnail;
        // Whichever source is chosen, the file path must fill the slot exactly at this scale.
        ASSERT_TRUE(MakeThumbnailFromFile(path, thumbnail, c.scale)) << c.what;
        ASSERT_EQ(thumbnail.Width(), ThumbnailPixels(120, c.scale)) << c.what;
        ASSERT_EQ(thumbnail.Height(), ThumbnailPixels(80, c.scale)) << c.what;
        // Row 0 tells the cases apart: a squeezed preview keeps its red top edge, while a
        // letterboxed one must lose its black bars; the middle and bottom rows show the main
        // colour.
        ExpectColour(thumbnail.Image, thumbnail.Width() / 2, 0, c.top, c.what);
        ExpectColour(thumbnail.Image, thumbnail.Width() / 2, thumbnail.Height() / 2, c.middle,
                     c.what);
        ExpectColour(thumbnail.Image, thumbnail.Width() / 2, thumbnail.Height() - 1, c.middle,
                     c.what);
    }
}
