/*
 * Checks WriteMainAndThumbnail, which writes a watermarked main image and a thumbnail from one
 * source file and reports their sizes. It is compared against a reference that decodes the whole
 * picture with LoadPicture and scales each output with SaveScaledImage: sizes must match exactly
 * and pixels closely by PSNR. ChooseJpegShrink's choice of JPEG decode fraction is checked on its
 * own. Further tests require that nothing is left on disk when the source cannot be decoded or the
 * thumbnail cannot be written, and that concurrent calls write the same bytes as a single call.
 * Every test starts the imaging library in SetUp and works inside a fresh temporary folder.
 */
#include "ImagingTestSupport.h"

#include "imaging/ImageOps.h"

#include <thread>

using namespace kestor;

using namespace imaging_test;

class MainAndThumbnail : public ::testing::Test {
protected:
    void SetUp() override { StartLibrary(); }

    // The same outputs the slow way: the whole picture decoded, then each
    // output scaled from it.
    void WriteReference(const std::string& source, const MainImageRequest& main,
                        const ThumbnailRequest& thumb, WrittenSizes& sizes) {
        Picture picture;
        // ASSERT_TRUE in a void helper returns only from the helper. The test is still marked
        // failed, but the caller keeps running and then compares against missing files.
        ASSERT_TRUE(LoadPicture(source, picture));
        ASSERT_TRUE(SaveScaledImage(picture, main.BoxWidth, main.BoxHeight, sizes.MainWidth,
                                    sizes.MainHeight, main.OutputPath, main.Watermark, main.Crop,
                                    main.Quality));
        // The thumbnail is given an empty watermark, matching the request, which carries no
        // watermark field.
        ASSERT_TRUE(SaveScaledImage(picture, thumb.BoxWidth, thumb.BoxHeight, sizes.ThumbnailWidth,
                                    sizes.ThumbnailHeight, thumb.OutputPath, "", thumb.Crop,
                                    thumb.Quality));
    }

    TempFolder folder;
};

// Boxes are square, with the given side; the last four fields are the expected output sizes in
// pixels.
struct PipelineCase {
    const char* name;
    int width, height;
    const char* format; // the source file's extension
    int mainBox;
    bool mainCrop;
    int thumbBox;
    bool thumbCrop;
    int mainWidth, mainHeight, thumbWidth, thumbHeight;
};

// Expected sizes keep the aspect ratio and round down. 1200x800 into a 300 box is 300x200, and its
// 80 box thumbnail is 80x53, since 800*80/1200 = 53.3. For the PNG, 600x450 into 250 gives 187.5,
// which becomes 187.
TEST_F(MainAndThumbnail, MatchesTheFullDecodeInSizeAndClosely) {
    const PipelineCase cases[] = {
        // 1/2 decode for the main image, thumbnail from the main image
        {"landscape", 1200, 800, "jpg", 300, false, 80, false, 300, 200, 80, 53},
        {"portrait", 800, 1200, "jpg", 300, false, 80, true, 200, 300, 80, 80},
        // no shrink-on-load outside JPEG
        {"png", 600, 450, "png", 250, false, 50, false, 250, 187, 50, 37},
        // the thumbnail is larger than the main image: it needs its own decode
        {"big thumb", 600, 450, "jpg", 50, false, 200, false, 50, 37, 200, 150},
        // the main image crops, the thumbnail shows the whole picture
        {"crop main", 600, 450, "jpg", 150, true, 100, false, 150, 150, 100, 75},
        // smaller than the box: enlarged, not shrunk
        {"small", 150, 100, "jpg", 300, false, 80, false, 300, 200, 80, 53},
    };
    for (const PipelineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = folder.File(std::string("source.") + c.format);
        // write_to_file picks the encoder from the extension, so c.format decides whether the
        // source is JPEG or PNG.
        PhotoLike(c.width, c.height).write_to_file(source.c_str());

        MainImageRequest main;
        main.BoxWidth = main.BoxHeight = c.mainBox;
        main.Crop = c.mainCrop;
        main.Watermark = "Kestor";
        main.Quality = 85u;
        ThumbnailRequest thumb;
        thumb.BoxWidth = thumb.BoxHeight = c.thumbBox;
        thumb.Crop = c.thumbCrop;

        main.OutputPath = folder.File("fast-main.jpg");
        thumb.OutputPath = folder.File("fast-thumb.jpg");
        WrittenSizes fast;
        ASSERT_TRUE(WriteMainAndThumbnail(source, main, thumb, fast));
        const VImage fastMain = ReadPixels(main.OutputPath);
        const VImage fastThumb = ReadPixels(thumb.OutputPath);

        // Separate names keep the fast outputs on disk; their pixels are already held in memory by
        // ReadPixels.
        main.OutputPath = folder.File("slow-main.jpg");
        thumb.OutputPath = folder.File("slow-thumb.jpg");
        WrittenSizes slow;
        WriteReference(source, main, thumb, slow);
        const VImage slowMain = ReadPixels(main.OutputPath);
        const VImage slowThumb = ReadPixels(thumb.OutputPath);

        EXPECT_EQ(fast.MainWidth, c.mainWidth);
        EXPECT_EQ(fast.MainHeight, c.mainHeight);
        EXPECT_EQ(fast.ThumbnailWidth, c.thumbWidth);
        EXPECT_EQ(fast.ThumbnailHeight, c.thumbHeight);
        EXPECT_EQ(fast.MainWidth, slow.MainWidth);
        EXPECT_EQ(fast.MainHeight, slow.MainHeight);
        EXPECT_EQ(fast.ThumbnailWidth, slow.ThumbnailWidth);
        EXPECT_EQ(fast.ThumbnailHeight, slow.ThumbnailHeight);
        EXPECT_EQ(fast.SourceWidth, c.width);
        EXPECT_EQ(fast.SourceHeight, c.height);
        ASSERT_EQ(fastMain.width(), slow.MainWidth);
        ASSERT_EQ(fastMain.height(), slow.MainHeight);
        ASSERT_EQ(fastThumb.width(), slow.ThumbnailWidth);
        ASSERT_EQ(fastThumb.height(), slow.ThumbnailHeight);
        // The thumbnail gets a lower bar than the main image; where it is scaled from the main
        // image, it goes through a second resample that the reference does not.
        EXPECT_GT(Psnr(fastMain, slowMain), 36.0);
        EXPECT_GT(Psnr(fastThumb, slowThumb), 32.0);

        // Reduced is a picture of the main image's size, handed back alongside the files.
        ASSERT_TRUE(fast.Reduced.IsValid());
        EXPECT_EQ(fast.Reduced.Width(), fast.MainWidth);
        EXPECT_EQ(fast.Reduced.Height(), fast.MainHeight);
    }
}

TEST_F(MainAndThumbnail, ShrinkOnLoadKeepsEnoughPixels) {
    struct Case {
        int width, height;
        bool crop;
        int outWidth, outHeight, shrink;
    };
    const Case cases[] = {
        {4000, 3000, false, 1024, 768, 2}, // 12 MP: 1/2 leaves 1.95x
        {6000, 4000, false, 1024, 682, 2}, // 24 MP: 1/4 would leave 1.46x
        {4000, 3000, false, 160, 120, 8},  {4000, 3000, true, 160, 160, 8},
        {4000, 3000, true, 800, 800, 1},   {100, 100, false, 640, 640, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseJpegShrink(c.width, c.height, c.crop, c.outWidth, c.outHeight), c.shrink)
            << c.width << "x" << c.height << " -> " << c.outWidth << "x" << c.outHeight;
}

TEST_F(MainAndThumbnail, UndecodableSourceWritesNothing) {
    const std::string broken = folder.File("broken.jpg");
    // A start-of-image marker and a table marker followed by garbage, so the file looks like a
    // JPEG but cannot be decoded.
    WriteFileBytes(broken, "\xFF\xD8\xFF\xDB garbage");
    MainImageRequest main;
    main.BoxWidth = main.BoxHeight = 100;
    main.OutputPath = folder.File("main.jpg");
    ThumbnailRequest thumb;
    thumb.BoxWidth = thumb.BoxHeight = 50;
    thumb.OutputPath = folder.File("thumb.jpg");
    for (const std::string& source : {broken, folder.File("absent.jpg")}) {
        WrittenSizes sizes;
        EXPECT_FALSE(WriteMainAndThumbnail(source, main, thumb, sizes));
        EXPECT_FALSE(std::filesystem::exists(main.OutputPath));
        EXPECT_FALSE(std::filesystem::exists(thumb.OutputPath));
        // On failure the main width is expected to stay at zero.
        EXPECT_EQ(sizes.MainWidth, 0);
    }
}

TEST_F(MainAndThumbnail, ThumbnailThatCannotBeWrittenTakesTheMainImageWithIt) {
    const std::string source = folder.File("photo.jpg");
    PhotoLike(400, 300).jpegsave(source.c_str());
    MainImageRequest main;
    main.BoxWidth = main.BoxHeight = 200;
    main.OutputPath = folder.File("main.jpg");
    ThumbnailRequest thumb;
    thumb.BoxWidth = thumb.BoxHeight = 50;
    // The thumbnail is written into a folder that does not exist, so that write fails. The main
    // image must not be left behind, making the pair all or nothing.
    thumb.OutputPath = folder.File("no-such-folder/thumb.jpg");
    WrittenSizes sizes;
    EXPECT_FALSE(WriteMainAndThumbnail(source, main, thumb, sizes));
    EXPECT_FALSE(std::filesystem::exists(main.OutputPath));
}

TEST_F(MainAndThumbnail, WorkerThreadsGetTheSameBytesAsOneThread) {
    const std::string source = folder.File("photo.jpg");
    PhotoLike(640, 480).jpegsave(source.c_str());
    auto write = [&](const std::string& tag) {
        MainImageRequest main;
        main.BoxWidth = main.BoxHeight = 300;
        main.Watermark = "Kestor & friends";
        main.OutputPath = folder.File(tag + "-main.jpg");
        ThumbnailRequest thumb;
        thumb.BoxWidth = thumb.BoxHeight = 80;
        thumb.Crop = true;
        thumb.OutputPath = folder.File(tag + "-thumb.jpg");
        WrittenSizes sizes;
        return WriteMainAndThumbnail(source, main, thumb, sizes).IsOk();
    };
    ASSERT_TRUE(write("alone"));
    std::vector<std::thread> workers;
    // char rather than bool because vector<bool> packs bits, and threads writing neighbouring
    // elements would then race on the same byte.
    std::vector<char> results(4, false);
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&, i] { results[i] = write("worker" + std::to_string(i)); });
    for (std::thread& worker : workers)
        worker.join();
    for (int i = 0; i < 4; ++i) {
        const std::string tag = "worker" + std::to_string(i);
        EXPECT_TRUE(results[i]);
        // Each worker's files must match the single-threaded run byte for byte, so concurrent
        // calls neither disturb one another nor change the encoding.
        EXPECT_EQ(ReadFileBytes(folder.File(tag + "-main.jpg")),
                  ReadFileBytes(folder.File("alone-main.jpg")));
        EXPECT_EQ(ReadFileBytes(folder.File(tag + "-thumb.jpg")),
                  ReadFileBytes(folder.File("alone-thumb.jpg")));
    }
}
