// Real camera photos (and a few broken ones) through the image operations,
// checked against exiftool's reading of the same files.

#include "ImagingTestSupport.h"

#include "imaging/ImageOps.h"

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

using namespace kestor;

using namespace imaging_test;

namespace {

// The trailing slash matters: file names from exiftool are appended straight onto this path, and
// the same string is handed to exiftool as the folder to read.
const std::string kPhotos = std::string(KESTOR_CORPUS_DIR) + "/photos/";

// One photo's numbers as exiftool reports them; a field exiftool leaves empty or prints as "-"
// keeps the default here, e.g. orientation 1 and jfifUnit -1 for a photo with neither tag.
struct ExifFacts {
    double xResolution = 0;
    int resolutionUnit = 0; // 2 inches, 3 centimetres
    double jfifXResolution = 0;
    int jfifUnit = -1; // -1 no JFIF segment
    int width = 0;
    int height = 0;
    int orientation = 1;

    // The photo as it stands, turned by its orientation.
    bool Turned() const { return orientation >= 5 && orientation <= 8; }
    // Orientations 5 to 8 swap the sides, so a 4000 x 3000 photo tagged 6 stands as 3000 x 4000.
    int UprightWidth() const { return Turned() ? height : width; }
    int UprightHeight() const { return Turned() ? width : height; }
};

// Lets the unique_ptr below close the popen pipe with pclose on every way out of ReadWithExiftool.
struct PipeCloser {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

// Missing tags come through as "" or "-" and give the fallback; any other text goes to std::stod,
// which throws on non-numeric input and so fails the test.
double NumberOr(const std::string& field, double otherwise) {
    if (field.empty() || field == "-") return otherwise;
    return std::stod(field);
}

// exiftool's numeric reading of every photo in the corpus, by file name.
std::map<std::string, ExifFacts> ReadWithExiftool() {
    // With -n values are raw numbers and with -T each file is one tab-separated line in the order
    // of the tags listed, which is the order the fields are split in below.
    const std::string command = "exiftool -n -T -FileName -EXIF:XResolution -EXIF:ResolutionUnit "
                                "-JFIF:XResolution -JFIF:ResolutionUnit -File:ImageWidth "
                                "-File:ImageHeight -IFD0:Orientation -ext jpg '" +
                                kPhotos + "' 2>/dev/null";
    std::map<std::string, ExifFacts> facts;
    const std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
    // No pipe gives an empty map, which the test takes as a reason to skip.
    if (!pipe) return facts;
    char line[1024];
    while (fgets(line, sizeof line, pipe.get())) {
        std::stringstream fields(line);
        std::string name, x, unit, jfifX, jfifUnit, width, height, orientation;
        std::getline(fields, name, '\t');
        std::getline(fields, x, '\t');
        std::getline(fields, unit, '\t');
        std::getline(fields, jfifX, '\t');
        std::getline(fields, jfifUnit, '\t');
        std::getline(fields, width, '\t');
        std::getline(fields, height, '\t');
        // The last field is read up to the newline so that the newline stays out of the
        // orientation text.
        std::getline(fields, orientation, '\n');
        // Keyed by bare file name; the test prefixes kPhotos again to open each file.
        ExifFacts& f = facts[name];
        f.xResolution = NumberOr(x, 0);
        f.resolutionUnit = static_cast<int>(NumberOr(unit, 0));
        f.jfifXResolution = NumberOr(jfifX, 0);
        f.jfifUnit = static_cast<int>(NumberOr(jfifUnit, -1));
        f.width = static_cast<int>(NumberOr(width, 0));
        f.height = static_cast<int>(NumberOr(height, 0));
        f.orientation = static_cast<int>(NumberOr(orientation, 1));
    }
    return facts;
}

// Where the EXIF and JFIF resolutions agree in inches, that is the answer.
bool HasPlainResolution(const ExifFacts& f) {
    // Only an EXIF resolution in inches counts, and a JFIF segment must be absent or carry the
    // same value in its unit 1; EXIF 300 with JFIF 72 gives false.
    if (f.resolutionUnit != 2 || f.xResolution <= 0) return false;
    return f.jfifUnit == -1 || (f.jfifUnit == 1 && f.jfifXResolution == f.xResolution);
}

} // namespace

// Both decoding paths run on every photo and must succeed or fail together; a failure must leave
// no main file behind.
TEST(CorpusPhotos, DecodeOrFailCleanlyWithTheirSizeAndResolution) {
    ASSERT_TRUE(StartImaging());
    const auto facts = ReadWithExiftool();
    // An empty map means either no corpus or no exiftool; the test is skipped rather than failed.
    if (facts.empty()) GTEST_SKIP() << "no corpus photos or no exiftool";

    TempFolder out;
    int decoded = 0;
    for (const auto& [name, f] : facts) {
        SCOPED_TRACE(name);
        Picture picture;
        const bool loaded = LoadPicture(kPhotos + name, picture).IsOk();

        MainImageRequest main;
        main.BoxWidth = main.BoxHeight = 1024;
        main.Watermark = "Kestor";
        main.OutputPath = out.File("main.jpg");
        ThumbnailRequest thumb;
        thumb.BoxWidth = thumb.BoxHeight = 160;
        thumb.OutputPath = out.File("thumb.jpg");
        WrittenSizes sizes;
        const bool written = WriteMainAndThumbnail(kPhotos + name, main, thumb, sizes).IsOk();
        EXPECT_EQ(written, loaded) << "the two decoders disagree";
        if (!loaded) {
            // This check only means something because the end of each pass deletes main.jpg, so no
            // earlier photo's output can still be there.
            EXPECT_FALSE(std::filesystem::exists(main.OutputPath));
            continue;
        }
        ++decoded;
        EXPECT_EQ(picture.Width(), f.UprightWidth());
        EXPECT_EQ(picture.Height(), f.UprightHeight());
        if (HasPlainResolution(f)) {
            EXPECT_NEAR(picture.XResolution, f.xResolution, 0.01);
        }

        // Turned by the orientation tag: sizes follow the upright picture, and
        // the written image carries no turn of its own.
        const FitResult fitted = FitRect(f.UprightWidth(), f.UprightHeight(), 1024, 1024);
        // Every size is checked against the upright size and its fit into the 1024 box, not
        // against the stored pixel size.
        EXPECT_EQ(sizes.SourceWidth, f.UprightWidth());
        EXPECT_EQ(sizes.SourceHeight, f.UprightHeight());
        EXPECT_EQ(sizes.MainWidth, fitted.Width());
        EXPECT_EQ(sizes.MainHeight, fitted.Height());
        const VImage writtenMain = VImage::new_from_file(main.OutputPath.c_str());
        EXPECT_EQ(writtenMain.width(), fitted.Width());
        // Only a written file that carries an orientation field is checked, and its value must be
        // 1.
        if (writtenMain.get_typeof("orientation")) {
            EXPECT_EQ(writtenMain.get_int("orientation"), 1);
        }
        std::filesystem::remove(main.OutputPath);
        std::filesystem::remove(thumb.OutputPath);
    }
    // At least 15 corpus photos must decode, so a corpus where everything fails cannot pass by
    // skipping the checks.
    EXPECT_GE(decoded, 15);
}
