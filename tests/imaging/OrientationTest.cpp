// Pictures stand upright wherever they are written or shown: each of the eight
// EXIF orientations (mirrored ones included) is undone before sizes are taken
// and pixels placed, and nothing written carries a turn any more.

#include "ImagingTestSupport.h"

#include "imaging/ExifPreview.h"
#include "imaging/ImageOps.h"
#include "imaging/Orientation.h"
#include "imaging/Resampling.h"

#include "tests/support/ShellCommand.h"

#include <array>
#include <string>

using namespace kestor;

using namespace imaging_test;

namespace {

// The four quadrants of the upright test picture, each its own colour.
enum Quadrant { TopLeft, TopRight, BottomLeft, BottomRight };
const std::vector<double> kRed{220, 30, 30};
const std::vector<double> kGreen{30, 200, 40};
const std::vector<double> kBlue{30, 40, 220};
const std::vector<double> kWhite{245, 245, 245};
const std::array<std::vector<double>, 4> kUprightColours{kRed, kGreen, kBlue, kWhite};

// How a camera stores the upright picture under each orientation: which of
// the upright quadrants lands in the stored picture's top left, top right,
// bottom left and bottom right.
struct OrientationCase {
    int orientation;
    std::array<Quadrant, 4> stored;
};
const OrientationCase kOrientations[] = {
    {1, {TopLeft, TopRight, BottomLeft, BottomRight}},
    {2, {TopRight, TopLeft, BottomRight, BottomLeft}}, // mirrored left to right
    {3, {BottomRight, BottomLeft, TopRight, TopLeft}}, // upside down
    {4, {BottomLeft, BottomRight, TopLeft, TopRight}}, // mirrored top to bottom
    {5, {TopLeft, BottomLeft, TopRight, BottomRight}}, // along the main diagonal
    {6, {TopRight, BottomRight, TopLeft, BottomLeft}}, // to be turned clockwise
    {7, {BottomRight, TopRight, BottomLeft, TopLeft}}, // along the other diagonal
    {8, {BottomLeft, TopLeft, BottomRight, TopRight}}, // to be turned counter-clockwise
};

// A picture of four uniform quadrants, in the given colours.
VImage Quadrants(int width, int height, const std::array<std::vector<double>, 4>& colours) {
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    const VImage top =
        Solid(halfWidth, halfHeight, colours[0])
            .join(Solid(width - halfWidth, halfHeight, colours[1]), VIPS_DIRECTION_HORIZONTAL);
    const VImage bottom = Solid(halfWidth, height - halfHeight, colours[2])
                              .join(Solid(width - halfWidth, height - halfHeight, colours[3]),
                                    VIPS_DIRECTION_HORIZONTAL);
    return top.join(bottom, VIPS_DIRECTION_VERTICAL).copy_memory();
}

// The stored pixels of an upright uprightWidth x uprightHeight picture, as a
// camera writes them under `c.orientation`.
VImage StoredPicture(const OrientationCase& c, int uprightWidth, int uprightHeight) {
    const bool swaps = c.orientation >= 5;
    std::array<std::vector<double>, 4> colours;
    for (int i = 0; i < 4; ++i)
        colours[i] = kUprightColours[c.stored[i]];
    return Quadrants(swaps ? uprightHeight : uprightWidth, swaps ? uprightWidth : uprightHeight,
                     colours);
}

// A JPEG of the stored pixels tagged with the orientation.
void WriteStoredJpeg(const std::string& path, const OrientationCase& c, int uprightWidth,
                     int uprightHeight) {
    VImage stored = StoredPicture(c, uprightWidth, uprightHeight).copy();
    stored.set("orientation", c.orientation);
    stored.jpegsave(path.c_str(), VImage::option()->set("Q", 95));
}

// Each quadrant's centre shows the upright colour of that quadrant.
void ExpectUpright(const VImage& image, const std::string& what) {
    SCOPED_TRACE(what);
    const int xs[] = {image.width() / 4, image.width() * 3 / 4};
    const int ys[] = {image.height() / 4, image.height() * 3 / 4};
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const std::vector<double> pixel = PixelAt(image, xs[quadrant % 2], ys[quadrant / 2]);
        const std::vector<double>& expected = kUprightColours[quadrant];
        for (int band = 0; band < 3; ++band)
            EXPECT_NEAR(pixel[band], expected[band], 30.0) << "quadrant " << quadrant;
    }
}

int WrittenOrientation(const std::string& path) {
    const VImage file = VImage::new_from_file(path.c_str());
    return file.get_typeof("orientation") ? file.get_int("orientation") : 1;
}

class Orientations : public ::testing::Test {
protected:
    void SetUp() override { StartLibrary(); }
    TempFolder folder;
};

} // namespace

TEST_F(Orientations, TurnUprightUndoesEachStoredOrientation) {
    for (const OrientationCase& c : kOrientations) {
        SCOPED_TRACE(c.orientation);
        const VImage stored = StoredPicture(c, 40, 60);
        const VImage upright = TurnUpright(stored, c.orientation);
        EXPECT_EQ(upright.width(), 40);
        EXPECT_EQ(upright.height(), 60);
        EXPECT_EQ(SwapsSides(c.orientation), c.orientation >= 5);
        ExpectUpright(upright, "turned");
    }
}

TEST_F(Orientations, StoredRegionIsWhatTheTurnMovesOntoTheUprightRegion) {
    // An index picture: every stored pixel holds its own coordinates.
    const int storedWidth = 7;
    const int storedHeight = 5;
    const VImage index = VImage::xyz(storedWidth, storedHeight).copy_memory();
    const PixelRegion upright{1, 2, 3, 2};
    for (const OrientationCase& c : kOrientations) {
        SCOPED_TRACE(c.orientation);
        const VImage turned = TurnUpright(index, c.orientation);
        const PixelRegion region = StoredRegion(upright, storedWidth, storedHeight, c.orientation);
        const VImage cut =
            turned.extract_area(upright.Left, upright.Top, upright.Width, upright.Height);
        EXPECT_EQ(cut[0].min(), region.Left);
        EXPECT_EQ(cut[1].min(), region.Top);
        EXPECT_EQ(cut[0].max(), region.Left + region.Width - 1);
        EXPECT_EQ(cut[1].max(), region.Top + region.Height - 1);
        EXPECT_EQ(region.Width * region.Height, upright.Width * upright.Height);
    }
}

TEST_F(Orientations, OrientationOutsideOneToEightReadsAsUpright) {
    const struct {
        int stated;
        int read;
    } cases[] = {{0, 1}, {1, 1}, {6, 6}, {8, 8}, {9, 1}, {-3, 1}, {65535, 1}};
    for (const auto& c : cases) {
        VImage image = Solid(4, 4, {1, 2, 3}).copy();
        image.set("orientation", c.stated);
        EXPECT_EQ(OrientationOf(image), c.read) << c.stated;
    }
    EXPECT_EQ(OrientationOf(Solid(4, 4, {1, 2, 3})), 1);
}

TEST_F(Orientations, LoadedPictureStandsUprightWithItsResolutionTurnedToo) {
    for (const OrientationCase& c : kOrientations) {
        SCOPED_TRACE(c.orientation);
        const std::string path = folder.File("photo.jpg");
        VImage stored = WithResolution(StoredPicture(c, 40, 60), 100.0, 200.0).copy();
        stored.set("orientation", c.orientation);
        stored.jpegsave(path.c_str(), VImage::option()->set("Q", 95));
        Picture picture;
        ASSERT_TRUE(LoadPicture(path, picture));
        EXPECT_EQ(picture.Width(), 40);
        EXPECT_EQ(picture.Height(), 60);
        ExpectUpright(picture.Image, "loaded");
        const bool swaps = c.orientation >= 5;
        EXPECT_DOUBLE_EQ(picture.XResolution, swaps ? 200.0 : 100.0);
        EXPECT_DOUBLE_EQ(picture.YResolution, swaps ? 100.0 : 200.0);
    }
}

struct WriterCase {
    const char* name;
    int uprightWidth, uprightHeight;
    int mainBox;
    bool mainCrop;
    int thumbBox;
    bool thumbCrop;
    int mainWidth, mainHeight, thumbWidth, thumbHeight;
};

TEST_F(Orientations, MainImageThumbnailAndFolderImageStandUprightInSizeAndPixels) {
    const WriterCase cases[] = {
        // decoded at a fraction of its size, thumbnail from the main image
        {"portrait, shrunk", 320, 480, 120, false, 40, true, 80, 120, 40, 40},
        // the thumbnail needs its own decode of the cropped square
        {"crop main, whole thumb", 90, 150, 60, true, 100, false, 60, 60, 60, 100},
        // an odd difference between the sides centres the square exactly
        {"odd crop", 81, 120, 40, true, 30, true, 40, 40, 30, 30},
    };
    for (const WriterCase& w : cases) {
        for (const OrientationCase& c : kOrientations) {
            SCOPED_TRACE(std::string(w.name) + ", orientation " + std::to_string(c.orientation));
            const std::string source = folder.File("source.jpg");
            WriteStoredJpeg(source, c, w.uprightWidth, w.uprightHeight);

            MainImageRequest main;
            main.BoxWidth = main.BoxHeight = w.mainBox;
            main.Crop = w.mainCrop;
            main.OutputPath = folder.File("main.jpg");
            ThumbnailRequest thumb;
            thumb.BoxWidth = thumb.BoxHeight = w.thumbBox;
            thumb.Crop = w.thumbCrop;
            thumb.OutputPath = folder.File("thumb.jpg");
            WrittenSizes sizes;
            ASSERT_TRUE(WriteMainAndThumbnail(source, main, thumb, sizes));

            EXPECT_EQ(sizes.SourceWidth, w.uprightWidth);
            EXPECT_EQ(sizes.SourceHeight, w.uprightHeight);
            EXPECT_EQ(sizes.MainWidth, w.mainWidth);
            EXPECT_EQ(sizes.MainHeight, w.mainHeight);
            EXPECT_EQ(sizes.ThumbnailWidth, w.thumbWidth);
            EXPECT_EQ(sizes.ThumbnailHeight, w.thumbHeight);
            const VImage mainPixels = ReadPixels(main.OutputPath);
            const VImage thumbPixels = ReadPixels(thumb.OutputPath);
            EXPECT_EQ(mainPixels.width(), w.mainWidth);
            EXPECT_EQ(mainPixels.height(), w.mainHeight);
            EXPECT_EQ(thumbPixels.width(), w.thumbWidth);
            EXPECT_EQ(thumbPixels.height(), w.thumbHeight);
            ExpectUpright(mainPixels, "main image");
            ExpectUpright(thumbPixels, "thumbnail");
            ExpectUpright(sizes.Reduced.Image, "reduced");
            EXPECT_EQ(WrittenOrientation(main.OutputPath), 1);
            EXPECT_EQ(WrittenOrientation(thumb.OutputPath), 1);

            // The folder image sets the reduced main image in upright.
            const Picture background = MakePicture(Solid(200, 200, {90, 90, 90}));
            std::filesystem::create_directories(folder.File("thumb"));
            int width = 0, height = 0;
            ASSERT_TRUE(ComposeFolderImage(background, sizes.Reduced, 200, 200, width, height,
                                           folder.Path()));
            const PhotoPlacement place =
                PlaceFolderPhoto(200, 200, sizes.Reduced.Width(), sizes.Reduced.Height());
            const VImage folderImage = ReadPixels(folder.File("thumb/folder_1.jpg"));
            // Inside the white frame, away from its edges.
            ExpectUpright(folderImage.extract_area(place.X + 4, place.Y + 4, place.Width - 8,
                                                   place.Height - 8),
                          "folder image");
        }
    }
}

TEST_F(Orientations, ListThumbnailsStandUprightFromThePhotoAndFromTheCamerasPreview) {
    for (const OrientationCase& c : kOrientations) {
        SCOPED_TRACE(c.orientation);
        // Decoded from the photo itself (no preview in the file).
        const std::string plain = folder.File("plain.jpg");
        WriteStoredJpeg(plain, c, 200, 300);
        Picture thumbnail;
        ASSERT_TRUE(MakeThumbnailFromFile(plain, thumbnail));
        EXPECT_EQ(thumbnail.Width(), kListThumbnailWidth);
        EXPECT_EQ(thumbnail.Height(), kListThumbnailHeight);
        ExpectUpright(thumbnail.Image, "decoded thumbnail");

        // The camera's preview is stored unturned, like the photo; taken alone.
        const std::string withPreview = folder.File("preview.jpg");
        const std::string previewPath = folder.File("small.jpg");
        WriteStoredJpeg(withPreview, c, 200, 300);
        StoredPicture(c, 160, 240)
            .jpegsave(previewPath.c_str(), VImage::option()->set("strip", true));
        const CommandResult written = RunCommand("exiftool -q -q -overwrite_original " +
                                                 ShellQuoted("-ThumbnailImage<=" + previewPath) +
                                                 " " + ShellQuoted(withPreview));
        ASSERT_EQ(written.status, 0) << "exiftool is needed";
        Picture fromPreview;
        ASSERT_TRUE(MakeThumbnailFromPreview(withPreview, fromPreview));
        EXPECT_EQ(fromPreview.Width(), kListThumbnailWidth);
        EXPECT_EQ(fromPreview.Height(), kListThumbnailHeight);
        ExpectUpright(fromPreview.Image, "preview thumbnail");
    }
}
