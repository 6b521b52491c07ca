/*
 * Exercises the imaging layer end to end. Pure geometry (FitRect, PlaceFolderPhoto,
 * ChooseWatermarkLayout) is checked with worked numbers. The file writers (SaveScaledImage,
 * ComposeFolderImage, SavePictureUnderOwnName) are checked by decoding what they wrote. Watermark
 * drawing, alpha blending on RgbCanvas, rotation, thumbnails, encoder lookup and format loading
 * are also covered. Fixtures that touch images call StartLibrary in SetUp before any VImage work,
 * and each owns a TempFolder so every test writes into its own directory.
 */
#include "ImagingTestSupport.h"

#include "imaging/ImageOps.h"
#include "imaging/Resampling.h"
#include "imaging/RgbCanvas.h"
#include "imaging/TextMask.h"
#include "imaging/Watermark.h"

#include <algorithm>
#include <climits>

using namespace kestor;

using namespace imaging_test;

// ---------------------------------------------------------------- FitRect

struct FitCase {
    // Source size, box size, then the expected rectangle's edges inside the box.
    int width, height, boxWidth, boxHeight;
    int left, top, right, bottom;
};

// Worked case: a 1200 x 1600 portrait in 640 x 480 is limited by height, scale 0.3, giving 360
// wide and a left edge of (640 - 360) / 2 = 140. The 4000 x 10 sliver is 1.6 rows tall, which
// rounds down to 1 at top 239. The 1 x 1000 picture gets 0.1 columns, so its rectangle collapses
// to zero width at x 50.
TEST(FitRect, FitsIntoTheBoxCentredOnTheFreeAxis) {
    const FitCase cases[] = {
        {1600, 1200, 640, 480, 0, 0, 640, 480},   // same shape: fills the box
        {1200, 1600, 640, 480, 140, 0, 500, 480}, // portrait: 360 wide, centred
        {100, 50, 640, 480, 0, 80, 640, 400},     // smaller pictures are enlarged
        {500, 500, 640, 480, 80, 0, 560, 480},
        {4000, 10, 640, 480, 0, 239, 640, 240}, // a sliver keeps its rounding down
        {641, 481, 641, 481, 0, 0, 641, 481},
        {1, 1000, 100, 100, 50, 0, 50, 100}, // too thin for one column
    };
    for (const FitCase& c : cases) {
        const FitResult r = FitRect(c.width, c.height, c.boxWidth, c.boxHeight);
        EXPECT_EQ(r.Left, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(r.Top, c.top) << c.width << "x" << c.height;
        EXPECT_EQ(r.Right, c.right) << c.width << "x" << c.height;
        EXPECT_EQ(r.Bottom, c.bottom) << c.width << "x" << c.height;
    }
}

// A zero or negative dimension on either side, and a default-constructed Picture, all give zero
// width and height rather than a degenerate or negative rectangle.
TEST(FitRect, EmptyPictureOrBoxGivesAnEmptyRectangle) {
    const int sizes[][4] = {{0, 100, 640, 480},
                            {100, 0, 640, 480},
                            {0, 0, 640, 480},
                            {100, 100, 0, 480},
                            {-5, 100, 640, 480}};
    for (const auto& s : sizes) {
        const FitResult r = FitRect(s[0], s[1], s[2], s[3]);
        EXPECT_EQ(r.Width(), 0);
        EXPECT_EQ(r.Height(), 0);
    }
    EXPECT_EQ(FitRect(Picture(), 640, 480).Width(), 0);
}

// ------------------------------------------------------- SaveScaledImage

class ScaledImage : public ::testing::Test {
protected:
    void SetUp() override { StartLibrary(); }
    TempFolder folder;
};

struct ScaleCase {
    int width, height, boxWidth, boxHeight;
    bool crop;
    int outWidth, outHeight;
};

// Without crop the output size follows FitRect, so 100 x 50 is enlarged to 640 x 320. With crop it
// is exactly the box. The width and height out-parameters must match the decoded file.
TEST_F(ScaledImage, WritesTheFittedOrCroppedSize) {
    const ScaleCase cases[] = {
        {1600, 1200, 640, 480, false, 640, 480}, {1200, 1600, 640, 480, false, 360, 480},
        {100, 50, 640, 480, false, 640, 320},    {1600, 1200, 100, 100, true, 100, 100},
        {1600, 1200, 120, 80, true, 120, 80},    {1200, 1600, 120, 80, true, 120, 80},
    };
    for (const ScaleCase& c : cases) {
        const Picture picture = MakePicture(Solid(c.width, c.height, {90, 120, 150}));
        const std::string out = folder.File("scaled.jpg");
        int width = 0, height = 0;
        ASSERT_TRUE(SaveScaledImage(picture, c.boxWidth, c.boxHeight, width, height, out, "",
                                    c.crop, std::nullopt));
        EXPECT_EQ(width, c.outWidth);
        EXPECT_EQ(height, c.outHeight);
        const VImage written = ReadPixels(out);
        EXPECT_EQ(written.width(), c.outWidth) << c.width << "x" << c.height;
        EXPECT_EQ(written.height(), c.outHeight) << c.width << "x" << c.height;
        EXPECT_EQ(written.bands(), 3);
    }
}

TEST_F(ScaledImage, CropUsesTheCentredSquare) {
    // Red margins outside the centred square, green inside: a crop shows no red.
    const VImage green = Solid(120, 120, {0, 200, 0});
    // Only the centred 120 x 120 square is green, and the box is 60 x 40, not square. So passing
    // shows the crop takes the centred square of the source, not a region of the box's shape. The
    // thresholds leave room for JPEG noise.
    const VImage landscape = Solid(160, 120, {220, 0, 0}).insert(green, 20, 0);
    const VImage portrait = Solid(120, 160, {220, 0, 0}).insert(green, 0, 20);
    for (const VImage& source : {landscape, portrait}) {
        const std::string out = folder.File("crop.jpg");
        int width = 0, height = 0;
        ASSERT_TRUE(SaveScaledImage(MakePicture(source), 60, 40, width, height, out, "", true,
                                    std::nullopt));
        const VImage written = ReadPixels(out);
        // Band 0 is red and band 1 is green in the decoded RGB file.
        EXPECT_LT(written[0].max(), 40.0) << "red margin was drawn";
        EXPECT_GT(written[1].min(), 160.0);
    }
}

TEST_F(ScaledImage, CarriesTheResolutionAndNoOtherMetadata) {
    VImage tagged = Solid(80, 60, {50, 60, 70});
    // Orientation 6 must not survive, or viewers would turn pixels the writer has not turned. The
    // make tag checks that other EXIF is dropped too.
    tagged.set("orientation", 6); // would make viewers turn the unturned pixels
    tagged.set("exif-ifd0-Make", "Camera maker");
    const std::string out = folder.File("dpi.jpg");
    int width = 0, height = 0;
    ASSERT_TRUE(SaveScaledImage(MakePicture(tagged, 72.0), 40, 40, width, height, out, "", false,
                                std::nullopt));
    Picture loaded;
    ASSERT_TRUE(LoadPicture(out, loaded));
    EXPECT_DOUBLE_EQ(loaded.XResolution, 72.0);
    EXPECT_DOUBLE_EQ(loaded.YResolution, 72.0);
    // The only EXIF written is the resolution (and the library's defaults).
    const VImage file = VImage::new_from_file(out.c_str());
    // get_typeof returns 0 when the file carries no field of that name.
    EXPECT_EQ(file.get_typeof("exif-ifd0-Make"), 0u);
    EXPECT_EQ(file.get_typeof("icc-profile-data"), 0u);
    if (file.get_typeof("orientation")) {
        EXPECT_EQ(file.get_int("orientation"), 1);
    }
}

TEST_F(ScaledImage, QualityChangesTheEncodingAndAbsentMeansSeventyFive) {
    const Picture picture = MakePicture(PhotoLike(200, 150));
    // Every call writes the same path and returns its byte count. Equal sizes for no quality and
    // 75 show the default. Out-of-range 0 and 500 must still produce a non-empty file.
    auto sizeAt = [&](std::optional<unsigned> quality) {
        const std::string out = folder.File("q.jpg");
        int width = 0, height = 0;
        EXPECT_TRUE(SaveScaledImage(picture, 200, 150, width, height, out, "", false, quality));
        return ReadFileBytes(out).size();
    };
    EXPECT_EQ(sizeAt(std::nullopt), sizeAt(75u));
    EXPECT_LT(sizeAt(20u), sizeAt(95u));
    EXPECT_GT(sizeAt(0u), 0u);   // lowest quality, still a picture
    EXPECT_GT(sizeAt(500u), 0u); // beyond 100 reads as 100
}

TEST_F(ScaledImage, InvalidPictureWritesNothing) {
    const std::string out = folder.File("none.jpg");
    // The out-parameters start at -1 only as markers. Only the return value and the file's absence
    // are asserted.
    int width = -1, height = -1;
    EXPECT_FALSE(
        SaveScaledImage(Picture(), 640, 480, width, height, out, "x", false, std::nullopt));
    EXPECT_FALSE(std::filesystem::exists(out));
    // An output path whose directory does not exist also fails.
    EXPECT_FALSE(SaveScaledImage(MakePicture(Solid(10, 10, {0, 0, 0})), 640, 480, width, height,
                                 folder.File("missing/dir/x.jpg"), "", false, std::nullopt));
}

// ------------------------------------------------------------- Watermark

struct ChangedArea {
    // INT_MAX and -1 are sentinels so the first changed pixel sets every bound. If nothing changed
    // they stay inverted.
    int firstRow = INT_MAX, lastRow = -1, firstColumn = INT_MAX, lastColumn = -1;
    bool brighter = false, darker = false;
};

// Compares only the green channel, over the size of the first canvas. The second canvas must be at
// least as large.
ChangedArea CompareCanvases(const RgbCanvas& before, const RgbCanvas& after) {
    ChangedArea area;
    for (int y = 0; y < before.Height(); ++y) {
        for (int x = 0; x < before.Width(); ++x) {
            const int was = before.At(x, y).Green;
            const int now = after.At(x, y).Green;
            if (was == now) continue;
            area.firstRow = std::min(area.firstRow, y);
            area.lastRow = std::max(area.lastRow, y);
            area.firstColumn = std::min(area.firstColumn, x);
            area.lastColumn = std::max(area.lastColumn, x);
            area.brighter |= now > was;
            area.darker |= now < was;
        }
    }
    return area;
}

class WatermarkTest : public ::testing::Test {
protected:
    void SetUp() override { StartLibrary(); }
};

TEST_F(WatermarkTest, LandsCentredAboveTheBottomFivePercent) {
    const VImage grey = Solid(400, 200, {128, 128, 128});
    const RgbCanvas before = RgbCanvas::FromImage(grey);
    RgbCanvas after = RgbCanvas::FromImage(grey);
    // Worked layout: the canvas is 200 high, its bottom 5% is 10 rows, so the text is centred
    // vertically on row 190. Horizontally it is centred on column 200.
    DrawWatermark(after, "Kestor 2024", 96.0);

    const WatermarkLayout layout = ChooseWatermarkLayout(400, 96.0);
    const auto text = RenderTextMask("Kestor 2024", layout.PointSize, 96.0);
    ASSERT_TRUE(text);
    ASSERT_GT(layout.ReferenceHeight, 0);
    const int top = 190 - layout.ReferenceHeight / 2; // 200 - 5% of 200
    const int left = 200 - text->Width / 2;

    const ChangedArea area = CompareCanvases(before, after);
    EXPECT_EQ(area.firstRow, top);
    // Both the last row and the last column sit one past the text mask, so the shadow is offset by
    // one pixel down and right.
    EXPECT_EQ(area.lastRow, top + text->Height); // the shadow reaches one row lower
    EXPECT_EQ(area.firstColumn, left);
    EXPECT_EQ(area.lastColumn, left + text->Width);
    // White text and a black shadow on mid-grey make some pixels brighter and some darker.
    EXPECT_TRUE(area.brighter);
    EXPECT_TRUE(area.darker);
}

TEST_F(WatermarkTest, BlendsWhiteAndBlackAtPointSixOpacity) {
    TextMask solid;
    solid.Width = 4;
    solid.Height = 2;
    solid.Coverage.assign(8, 255);
    RgbCanvas canvas = RgbCanvas::FromImage(Solid(10, 4, {100, 100, 100}));
    // 0x99 is 153, which is 0.6 of 255. The white mask covers columns 1 to 4 and rows 1 to 2. The
    // black one at (-2, -1) is clipped to columns 0 to 1 and row 0.
    canvas.Blend(solid, 1, 1, {255, 255, 255}, 0x99);
    canvas.Blend(solid, -2, -1, {0, 0, 0}, 0x99); // clipped at the top left
    EXPECT_EQ(canvas.At(2, 2).Red, 193);          // 100 + (255 - 100) * 0.6
    EXPECT_EQ(canvas.At(0, 0).Red, 40);           // 100 * 0.4
    // The far corner lies outside both masks and keeps its 100.
    EXPECT_EQ(canvas.At(9, 3).Red, 100);
}

TEST_F(WatermarkTest, PicksTheLargestSizeWhoseReferenceLineFits) {
    // The candidate sizes in descending order. Each larger size than the chosen one is rendered to
    // prove it does not fit.
    const int sizes[] = {28, 24, 16, 14, 12, 10, 8, 6, 4};
    for (const int canvasWidth : {60, 300, 500, 800, 3000}) {
        const WatermarkLayout layout = ChooseWatermarkLayout(canvasWidth, 96.0);
        const auto chosen = RenderTextMask(kWatermarkReferenceLine, layout.PointSize, 96.0);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(layout.ReferenceHeight, chosen->Height);
        // The 4-point floor is used even when the reference line is wider than the canvas, so the
        // fit check is skipped there.
        if (layout.PointSize != 4) {
            EXPECT_LT(chosen->Width, canvasWidth);
        }
        for (const int larger : sizes) {
            if (larger <= layout.PointSize) break;
            const auto mask = RenderTextMask(kWatermarkReferenceLine, larger, 96.0);
            EXPECT_GE(mask->Width, canvasWidth) << larger << " pt also fits " << canvasWidth;
        }
    }
    EXPECT_EQ(ChooseWatermarkLayout(3000, 96.0).PointSize, 28);
    // Going from 96 to 300 pixels per inch puts more pixels in each point, so the same 800-pixel
    // line fits only a smaller size.
    EXPECT_EQ(ChooseWatermarkLayout(60, 96.0).PointSize, 4); // even 4 points is too wide
    // Points are physical: the same canvas at a higher resolution takes smaller type.
    EXPECT_LT(ChooseWatermarkLayout(800, 300.0).PointSize,
              ChooseWatermarkLayout(800, 96.0).PointSize);
}

TEST_F(WatermarkTest, TextIsShownAsTypedNotReadAsMarkup) {
    for (const char* text : {"Tom & Jerry <2024>", "<b>bold</b>", "&amp;"}) {
        // Characters that would be markup must still render to a mask. A whitespace-only text
        // gives no mask at all.
        EXPECT_TRUE(RenderTextMask(text, 12, 96.0)) << text;
    }
    EXPECT_FALSE(RenderTextMask("   ", 12, 96.0));
}

TEST_F(ScaledImage, WatermarkChangesOnlyTheBlocksAroundItsBand) {
    const Picture picture = MakePicture(Solid(800, 600, {128, 128, 128}));
    int width = 0, height = 0;
    const std::string plain = folder.File("plain.jpg");
    const std::string marked = folder.File("marked.jpg");
    ASSERT_TRUE(SaveScaledImage(picture, 400, 400, width, height, plain, "", false, 90u));
    ASSERT_TRUE(
        SaveScaledImage(picture, 400, 400, width, height, marked, "(c) Kestor & Co", false, 90u));
    ASSERT_EQ(height, 300);

    const WatermarkLayout layout = ChooseWatermarkLayout(400, 96.0);
    // 800 x 600 fitted into 400 x 400 is 400 x 300, and 5% of 300 is 15. So the text centres on
    // row 285, halfway down the reference height.
    const int top = (300 - 15) - layout.ReferenceHeight / 2;
    // JPEG spreads a change over its 16-pixel blocks, no further.
    const auto text = RenderTextMask("(c) Kestor & Co", layout.PointSize, 96.0);
    ASSERT_TRUE(text);
    const int left = 200 - text->Width / 2;
    // The band is widened to 16-pixel block edges. Two extra pixels allow for the shadow, and it
    // is clamped to the image height.
    const int bandTop = top / 16 * 16;
    const int bandBottom = std::min(300, (top + layout.ReferenceHeight + 2 + 15) / 16 * 16);
    const int bandLeft = left / 16 * 16;
    const int bandRight = (left + text->Width + 2 + 15) / 16 * 16;

    // A pixel counts as changed when its mean absolute difference across bands exceeds 8. This
    // ignores encoder noise well below a visible change.
    const VImage changed = (ReadPixels(plain) - ReadPixels(marked)).abs().bandmean() > 8;
    // Pasting black over the band leaves only changes outside it, which must all be zero.
    const VImage outside = changed.insert(VImage::black(bandRight - bandLeft, bandBottom - bandTop),
                                          bandLeft, bandTop);
    EXPECT_EQ(outside.max(), 0.0) << "pixels changed outside the watermark's band";
    // At least one pixel within the text's rows must differ, so the watermark was drawn at all.
    EXPECT_GT(changed.extract_area(0, top, 400, layout.ReferenceHeight).max(), 0.0);
}

// ----------------------------------------------------------- Folder image

TEST(FolderPhotoPlacement, FitsTheInsetAreaCentred) {
    struct Case {
        int imageWidth, imageHeight, photoWidth, photoHeight;
        PhotoPlacement expected;
    };
    // The expected values imply a 20-pixel inset on each side. For 300 x 200 the inner area is 260
    // x 160. A wide 200 x 100 photo fills 260 x 130 at y = 20 + (160 - 130) / 2 = 35. A tall one
    // fills 80 x 160 at x = 20 + (260 - 80) / 2 = 110. A 40-wide image leaves no inner width, so
    // everything is zero.
    const Case cases[] = {
        {300, 200, 200, 100, {20, 35, 260, 130}}, // wide photo: full inner width
        {300, 200, 100, 200, {110, 20, 80, 160}}, // tall photo: full inner height
        {140, 140, 50, 50, {20, 20, 100, 100}},
        {40, 100, 50, 50, {0, 0, 0, 0}}, // no inner area left
    };
    for (const Case& c : cases) {
        const PhotoPlacement p =
            PlaceFolderPhoto(c.imageWidth, c.imageHeight, c.photoWidth, c.photoHeight);
        EXPECT_EQ(p.X, c.expected.X);
        EXPECT_EQ(p.Y, c.expected.Y);
        EXPECT_EQ(p.Width, c.expected.Width);
        EXPECT_EQ(p.Height, c.expected.Height);
    }
}

TEST_F(ScaledImage, FolderImageFramesThePhotoInWhite) {
    // ComposeFolderImage writes thumb/folder_1.jpg under the folder path, so the subdirectory must
    // exist first.
    std::filesystem::create_directories(folder.File("thumb"));
    const Picture background = MakePicture(Solid(600, 400, {40, 40, 40}));
    const Picture photo = MakePicture(Solid(200, 100, {30, 30, 160}));
    int width = 0, height = 0;
    // The 600 x 400 background fitted into 300 x 300 gives 300 x 200, the same geometry as the
    // first placement case.
    ASSERT_TRUE(ComposeFolderImage(background, photo, 300, 300, width, height, folder.Path()));
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);

    const VImage image = ReadPixels(folder.Path() + "thumb/folder_1.jpg");
    ASSERT_EQ(image.width(), 300);
    ASSERT_EQ(image.height(), 200);
    // The photo sits at (20, 35), 260 x 130; the frame's path runs 2 pixels to
    // its left, 3 pixels wide: columns 17-19 and 277-279, rows 34-36 and 164-166.
    auto isWhite = [&](int x, int y) { return PixelAt(image, x, y)[1] > 200; };
    auto isPhoto = [&](int x, int y) {
        const auto p = PixelAt(image, x, y);
        return p[2] > 120 && p[1] < 80;
    };
    auto isBackground = [&](int x, int y) {
        const auto p = PixelAt(image, x, y);
        return p[1] < 70 && p[2] < 70;
    };
    for (const int y : {60, 100, 140}) {
        EXPECT_TRUE(isWhite(18, y)) << y;
        EXPECT_TRUE(isWhite(278, y)) << y;
        EXPECT_TRUE(isPhoto(150, y)) << y;
        EXPECT_TRUE(isPhoto(270, y)) << y;
        EXPECT_TRUE(isBackground(10, y)) << y;
        EXPECT_TRUE(isBackground(287, y)) << y;
    }
    for (const int x : {40, 150, 260}) {
        EXPECT_TRUE(isWhite(x, 35)) << x;
        EXPECT_TRUE(isWhite(x, 165)) << x;
        EXPECT_TRUE(isPhoto(x, 100)) << x;
        EXPECT_TRUE(isBackground(x, 25)) << x;
        EXPECT_TRUE(isBackground(x, 175)) << x;
    }
    // xres is in pixels per millimetre, so 25.4 times it gives dots per inch. The written image is
    // stamped at 96.
    EXPECT_DOUBLE_EQ(
        VImage::new_from_file((folder.Path() + "thumb/folder_1.jpg").c_str()).xres() * 25.4, 96.0);
}

TEST_F(ScaledImage, FolderImageWithoutPhotoOrBackground) {
    std::filesystem::create_directories(folder.File("thumb"));
    const Picture background = MakePicture(Solid(60, 40, {40, 40, 40}));
    int width = 0, height = 0;
    // A missing photo still succeeds with the background alone, but a missing background fails.
    EXPECT_TRUE(ComposeFolderImage(background, Picture(), 60, 60, width, height, folder.Path()));
    EXPECT_FALSE(ComposeFolderImage(Picture(), background, 60, 60, width, height, folder.Path()));
    // Smaller than the two insets: the background alone.
    EXPECT_TRUE(ComposeFolderImage(background, background, 30, 30, width, height, folder.Path()));
    EXPECT_EQ(ReadPixels(folder.Path() + "thumb/folder_1.jpg").width(), 30);
}

// ---------------------------------------------------------- Turns, thumbs

TEST_F(ScaledImage, RotateFlipMovesTheCornerAndSwapsTheSize) {
    struct Case {
        RotateFlipTurn turn;
        int width, height;
        int markX, markY; // where the top-left marker ends up
    };
    const Case cases[] = {
        {RotateFlipTurn::RotateLeft90, 20, 30, 0, 29},
        {RotateFlipTurn::RotateRight90, 20, 30, 19, 0},
        {RotateFlipTurn::FlipHorizontal, 30, 20, 29, 0},
        {RotateFlipTurn::FlipVertical, 30, 20, 0, 19},
    };
    for (const Case& c : cases) {
        Picture picture =
            MakePicture(Solid(30, 20, {0, 0, 0}).insert(Solid(1, 1, {255, 0, 0}), 0, 0));
        picture.XResolution = 72.0;
        ASSERT_TRUE(RotateFlip(picture, c.turn));
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
        EXPECT_EQ(PixelAt(picture.Image, c.markX, c.markY)[0], 255.0);
        const bool rotated = c.width == 20;
        // Only XResolution is set to 72. It shows up as YResolution after a quarter turn and not
        // after a flip, so the resolutions swap with the axes.
        EXPECT_DOUBLE_EQ(picture.YResolution, rotated ? 72.0 : 96.0);
    }
    Picture empty;
    EXPECT_FALSE(RotateFlip(empty, RotateFlipTurn::RotateLeft90));
}

TEST_F(ScaledImage, ListThumbnailIsAlways120By80) {
    // Extreme wide, extreme tall and exact-size inputs all come out 120 x 80, keeping the source
    // resolution.
    for (const auto& size : {std::pair{1000, 100}, std::pair{50, 400}, std::pair{120, 80}}) {
        const Picture thumbnail =
            MakeThumbnail(MakePicture(Solid(size.first, size.second, {1, 2, 3}), 150.0));
        ASSERT_TRUE(thumbnail.IsValid());
        EXPECT_EQ(thumbnail.Width(), 120);
        EXPECT_EQ(thumbnail.Height(), 80);
        EXPECT_DOUBLE_EQ(thumbnail.XResolution, 150.0);
    }
    EXPECT_FALSE(MakeThumbnail(Picture()).IsValid());
}

TEST_F(ScaledImage, ListThumbnailStraightFromAFile) {
    const std::string jpeg = folder.File("photo.jpg");
    VImage tall = Solid(300, 900, {10, 20, 200});
    // A tall image tagged to be turned still yields the fixed 120 x 80, three bands and the
    // source's 300 dpi. Its blue centre proves real pixels were used.
    tall.set("orientation", 6); // turned upright, then squeezed into the slot
    WithResolution(tall, 300.0, 300.0).jpegsave(jpeg.c_str());
    Picture thumbnail;
    ASSERT_TRUE(MakeThumbnailFromFile(jpeg, thumbnail));
    EXPECT_EQ(thumbnail.Width(), 120);
    EXPECT_EQ(thumbnail.Height(), 80);
    EXPECT_EQ(thumbnail.Image.bands(), 3);
    EXPECT_DOUBLE_EQ(thumbnail.XResolution, 300.0);
    EXPECT_GT(PixelAt(thumbnail.Image, 60, 40)[2], 150.0);

    const std::string garbage = folder.File("garbage.jpg");
    WriteFileBytes(garbage, "not a picture");
    // On failure the thumbnail keeps what the previous successful call put there.
    EXPECT_FALSE(MakeThumbnailFromFile(garbage, thumbnail));
    EXPECT_EQ(thumbnail.Width(), 120);
}

// ------------------------------------------------------- Loading, saving

TEST(Encoders, AnswerFromTheInstalledSaversByExactMimeType) {
    ImageEncoder encoder;
    // FindEncoder returns the encoder's index: 0 for JPEG, a positive index for BMP and GIF, and
    // -1 otherwise. Matching is exact and case-sensitive. The optional out-parameter is written
    // only on success.
    EXPECT_EQ(FindEncoder("image/jpeg", &encoder), 0);
    EXPECT_EQ(encoder.MimeType, "image/jpeg");
    EXPECT_GT(FindEncoder("image/bmp"), 0);
    EXPECT_GT(FindEncoder("image/gif"), 0);
    EXPECT_EQ(FindEncoder("image/emf", &encoder), -1);
    EXPECT_EQ(encoder.MimeType, "image/jpeg"); // untouched on failure
    EXPECT_EQ(FindEncoder("IMAGE/JPEG"), -1);
    EXPECT_EQ(FindEncoder(""), -1);
}

TEST(Encoders, OwnNameFollowsTheLowerCasedExtension) {
    // Only the file name's own extension counts, lower-cased, so a dot in a directory name is
    // ignored. bmp, jpg and gif map to their types. Everything else, including tif, jpeg, no
    // extension and a bare dot, maps to image/emf, which FindEncoder does not find.
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b.bmp", "image/bmp"},     {"/a/B.BMP", "image/bmp"}, {"x.Jpg", "image/jpeg"},
        {"x.gif", "image/gif"},        {"x.tif", "image/emf"},    {"x.jpeg", "image/emf"},
        {"/a.jpg/noext", "image/emf"}, {"x.", "image/emf"},
    };
    for (const auto& [path, mime] : cases)
        EXPECT_EQ(MimeTypeForOwnName(path), mime) << path;
}

class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override { StartLibrary(); }
    TempFolder folder;
};

TEST_F(PictureFiles, SavingUnderAnUnwritableTypeLeavesTheFileAlone) {
    const std::string tif = folder.File("x.tif");
    Solid(30, 20, {1, 2, 3}).tiffsave(tif.c_str());
    const std::string before = ReadFileBytes(tif);
    Picture picture;
    ASSERT_TRUE(LoadPicture(tif, picture));
    ASSERT_TRUE(RotateFlip(picture, RotateFlipTurn::RotateLeft90));
    // A .tif name maps to a type with no encoder, so the save fails. The original bytes stay, and
    // the directory holds only that one file, so nothing was left behind.
    EXPECT_FALSE(SavePictureUnderOwnName(picture, tif));
    EXPECT_EQ(ReadFileBytes(tif), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(PictureFiles, SavesOverItsOwnFileInEachWritableType) {
    // Each round trip writes a PNG source, saves it under a jpg, bmp or gif name, reloads, turns
    // it right and saves again over the same file. The blue right-hand strip of columns 20 to 29
    // must end up as the bottom rows.
    for (const char* name : {"turn.jpg", "turn.bmp", "turn.gif"}) {
        const std::string path = folder.File(name);
        Solid(30, 20, {200, 20, 20})
            .insert(Solid(10, 20, {20, 20, 200}), 20, 0)
            .pngsave((path + ".png").c_str());
        Picture picture;
        ASSERT_TRUE(LoadPicture(path + ".png", picture));
        ASSERT_TRUE(SavePictureUnderOwnName(picture, path)) << name;
        ASSERT_TRUE(LoadPicture(path, picture)) << name;
        ASSERT_TRUE(RotateFlip(picture, RotateFlipTurn::RotateRight90));
        ASSERT_TRUE(SavePictureUnderOwnName(picture, path)) << name;

        Picture again;
        ASSERT_TRUE(LoadPicture(path, again)) << name;
        EXPECT_EQ(again.Width(), 20) << name;
        EXPECT_EQ(again.Height(), 30) << name;
        EXPECT_GT(PixelAt(again.Image, 10, 25)[2], 150.0) << name; // blue end now at the bottom
    }
}

TEST_F(PictureFiles, UndecodableFilesFailCleanly) {
    const std::string garbage = folder.File("broken.jpg");
    // The first file starts with a JPEG start-of-image marker but has no decodable body. The
    // second is empty and the third does not exist.
    WriteFileBytes(garbage, "\xFF\xD8\xFF\xE0 not really a jpeg");
    const std::string empty = folder.File("empty.png");
    WriteFileBytes(empty, "");
    Picture picture = MakePicture(Solid(5, 5, {0, 0, 0}));
    for (const std::string& path : {garbage, empty, folder.File("absent.jpg")}) {
        EXPECT_FALSE(LoadPicture(path, picture)) << path;
        // Each failure must leave the previously loaded 5 x 5 picture untouched.
        EXPECT_EQ(picture.Width(), 5) << "a failed load must leave the picture alone";
    }
}

TEST_F(PictureFiles, ReadsEveryInputFormatAsOpaqueRgb) {
    const VImage rgb = Solid(40, 30, {10, 100, 200});
    // The alpha band is opaque (255) in the left 20 columns and fully transparent in the right 20.
    const VImage alpha = rgb.bandjoin(Solid(40, 30, {0}).insert(Solid(20, 30, {255}), 0, 0));
    rgb.jpegsave(folder.File("a.jpg").c_str());
    rgb.colourspace(VIPS_INTERPRETATION_B_W).pngsave(folder.File("grey.png").c_str());
    alpha.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .pngsave(folder.File("alpha.png").c_str());
    rgb.tiffsave(folder.File("a.tif").c_str());
    rgb.gifsave(folder.File("a.gif").c_str());
    rgb.magicksave(folder.File("a.bmp").c_str(), VImage::option()->set("format", "bmp"));
    // Scaling by 256 into unsigned 16-bit gives a deep PNG with the same colours.
    rgb.cast(VIPS_FORMAT_USHORT)
        .linear(256.0, 0.0)
        .cast(VIPS_FORMAT_USHORT)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
        .pngsave(folder.File("deep.png").c_str());
    rgb.colourspace(VIPS_INTERPRETATION_CMYK).jpegsave(folder.File("cmyk.jpg").c_str());

    // Grey, alpha, 16-bit and CMYK inputs must all arrive as three 8-bit bands.
    for (const char* name :
         {"a.jpg", "grey.png", "alpha.png", "a.tif", "a.gif", "a.bmp", "deep.png", "cmyk.jpg"}) {
        Picture picture;
        ASSERT_TRUE(LoadPicture(folder.File(name), picture)) << name;
        EXPECT_EQ(picture.Width(), 40) << name;
        EXPECT_EQ(picture.Height(), 30) << name;
        EXPECT_EQ(picture.Image.bands(), 3) << name;
        EXPECT_EQ(picture.Image.format(), VIPS_FORMAT_UCHAR) << name;
    }
    Picture transparent;
    ASSERT_TRUE(LoadPicture(folder.File("alpha.png"), transparent));
    // Transparent pixels come out white and opaque ones keep their colour, so alpha is flattened
    // onto white.
    EXPECT_EQ(PixelAt(transparent.Image, 30, 10), (std::vector<double>{255, 255, 255}));
    EXPECT_EQ(PixelAt(transparent.Image, 10, 10), (std::vector<double>{10, 100, 200}));
}

TEST_F(PictureFiles, ReadsAWindowsMetafileThroughImageMagick) {
    // A placeable metafile, 320 x 240 units at 96 per inch, with one rectangle.
    const unsigned char wmf[] = {
        0xD7, 0xCD, 0xC6, 0x9A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x01,
        0xF0, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC1, 0x56, // placeable header and checksum
        0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x13, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x07, 0x00, 0x00, 0x00, 0x00, 0x00, // metafile header
        0x07, 0x00, 0x00, 0x00, 0x1B, 0x04, 0xC8, 0x00, 0x2C, 0x01, 0x14, 0x00,
        0x14, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00}; // rectangle, end of file
    // Passing the length keeps the embedded zero bytes that a C-string conversion would cut off.
    const std::string bytes(reinterpret_cast<const char*>(wmf), sizeof wmf);
    WriteFileBytes(folder.File("drawing.wmf"), bytes);
    Picture picture;
    // The loader must read this format into three bands, and the thumbnail path must read it
    // directly from the file too.
    ASSERT_TRUE(LoadPicture(folder.File("drawing.wmf"), picture));
    EXPECT_GT(picture.Width(), 0);
    EXPECT_EQ(picture.Image.bands(), 3);
    Picture thumbnail;
    ASSERT_TRUE(MakeThumbnailFromFile(folder.File("drawing.wmf"), thumbnail));
    EXPECT_EQ(thumbnail.Width(), 120);
}

// A JPEG whose only header segment is a JFIF one with the given density:
// unit (0 none, 1 per inch, 2 per centimetre), X and Y.
std::string JpegWithDensity(const TempFolder& folder, int unit, int x, int y) {
    const std::string path = folder.File("density.jpg");
    // Stripping removes every metadata segment, so the spliced JFIF segment is the only one.
    Solid(16, 16, {9, 9, 9}).jpegsave(path.c_str(), VImage::option()->set("strip", true));
    const std::string bytes = ReadFileBytes(path);
    const char jfif[] = {'\xFF',
                         '\xE0',
                         0,
                         16,
                         'J',
                         'F',
                         'I',
                         'F',
                         0,
                         1,
                         1,
                         static_cast<char>(unit),
                         static_cast<char>(x >> 8),
                         static_cast<char>(x & 0xFF),
                         static_cast<char>(y >> 8),
                         static_cast<char>(y & 0xFF),
                         0,
                         0};
    // The first two bytes are the start-of-image marker, and the new segment goes directly after
    // them. Each density is stored as a big-endian 16-bit value.
    WriteFileBytes(path, bytes.substr(0, 2) + std::string(jfif, sizeof jfif) + bytes.substr(2));
    return path;
}

TEST_F(PictureFiles, ResolutionInDotsPerInchWith96WhenNotStated) {
    struct Case {
        int unit, x, y;
        double xDpi, yDpi;
    };
    const Case cases[] = {
        {1, 300, 300, 300.0, 300.0}, {1, 72, 144, 72.0, 144.0}, {2, 100, 100, 254.0, 254.0},
        {0, 1, 1, 96.0, 96.0},       {1, 0, 0, 96.0, 96.0},
    };
    for (const Case& c : cases) {
        Picture picture;
        ASSERT_TRUE(LoadPicture(JpegWithDensity(folder, c.unit, c.x, c.y), picture));
        EXPECT_DOUBLE_EQ(picture.XResolution, c.xDpi) << c.unit << " " << c.x;
        EXPECT_DOUBLE_EQ(picture.YResolution, c.yDpi) << c.unit << " " << c.y;
    }
    Solid(16, 16, {9, 9, 9})
        .jpegsave(folder.File("bare.jpg").c_str(), VImage::option()->set("strip", true));
    Solid(8, 8, {1, 1, 1}).pngsave(folder.File("plain.png").c_str());
    WithResolution(Solid(8, 8, {1, 1, 1}), 300.0, 150.0).pngsave(folder.File("phys.png").c_str());
    WithResolution(Solid(8, 8, {1, 1, 1}), 300.0, 150.0).tiffsave(folder.File("res.tif").c_str());
    const std::pair<const char*, double> files[] = {
        {"bare.jpg", 96.0}, {"plain.png", 96.0}, {"phys.png", 300.0}, {"res.tif", 300.0}};
    for (const auto& [name, dpi] : files) {
        Picture picture;
        ASSERT_TRUE(LoadPicture(folder.File(name), picture));
        // PNG stores density as whole pixels per metre, so 300 dpi reads back only approximately,
        // hence the tolerance.
        EXPECT_NEAR(picture.XResolution, dpi, 0.01) << name;
    }
}
