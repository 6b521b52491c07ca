#include "GenerationPipeline.h"

#include "GeneratedAlbum.h"
#include "OutputNames.h"
#include "OutputSafety.h"
#include "WorkCount.h"

#include "engine/FolderOutput.h"
#include "engine/Vellumix.h"
#include "imaging/ExifReader.h"
#include "imaging/FolderImage.h"
#include "imaging/ImagingRuntime.h"
#include "imaging/MainAndThumbnailWriter.h"
#include "imaging/Picture.h"
#include "imaging/PictureIo.h"
#include "imaging/TextMask.h"
#include "platform/ProgramFolders.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <filesystem>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

struct GenerationPipeline::FolderPicture {
    Picture Background;
};

struct GenerationPipeline::PhotoJob {
    AlbumFolder* Folder = nullptr;
    size_t Index = 0;
    std::string Directory;  // the folder's output directory, ending with "/"
    std::string BaseName;
    bool MakesFolderImage = false;
    char* Written = nullptr;  // this photo's flag in written_, set by its worker only
};

namespace {

struct EngineDeleter {
    void operator()(IVellumix* engine) const { VX_DeleteVellumix(engine); }
};

// Empties and recreates a folder the run owns ("main", "thumb").
void RecreateFolder(const std::string& folder) {
    std::error_code ignored;  // a failure shows later as a write that fails
    fs::remove_all(folder, ignored);
    fs::create_directories(folder, ignored);
}

std::optional<unsigned> QualityOf(const CKesConfig& config) {
    if (config.ImageQuality < 0 || config.ImageQuality > 100) return std::nullopt;
    return static_cast<unsigned>(config.ImageQuality);
}

}  // namespace

GenerationPipeline::GenerationPipeline(AlbumProject& album, const CKesConfig& config,
                                       GenerationProgress& progress, GenerationOptions options)
    : album_(album), config_(config), progress_(progress), options_(options) {}

void GenerationPipeline::PrepareProgress() {
    progress_.Reset();
    const TemplateInfo* chosen = CurrentTemplate(config_);
    int pageSize = chosen ? chosen->RowItems * chosen->ColumnItems : 0;
    GenerationWork work = CountGenerationWork(album_, pageSize);
    progress_.ImagesTotal = work.Images;
    progress_.HtmlTotal = work.Pages;
}

bool GenerationPipeline::ChooseTemplate(GenerationOutcome& outcome) {
    chosen_ = CurrentTemplate(config_);
    if (!chosen_) {
        outcome.ErrorText = "No template is chosen for the album.";
        return false;
    }
    if (chosen_->RowItems < 1 || chosen_->ColumnItems < 1) {
        outcome.ErrorText = "The template \"" + chosen_->Name +
                            "\" needs at least one row and one column of thumbnails.";
        return false;
    }
    return true;
}

unsigned GenerationPipeline::WorkerCount(size_t jobCount) const {
    unsigned workers = options_.Jobs ? options_.Jobs : std::thread::hardware_concurrency();
    if (workers == 0) workers = 1;
    if (jobCount < workers) workers = static_cast<unsigned>(std::max<size_t>(jobCount, 1));
    return workers;
}

void GenerationPipeline::PrepareFolder(AlbumProject::Node& node, bool isRoot,
                                       std::vector<PhotoJob>& jobs) {
    if (progress_.CancelRequested()) return;
    AlbumFolder& folder = node.Folder();
    std::string directory = FolderOutputDirectory(config_.OutputFolder, outputPaths_[&folder]);
    std::error_code ignored;
    fs::create_directories(directory, ignored);
    RecreateFolder(directory + "main");
    RecreateFolder(directory + "thumb");

    size_t count = std::min(folder.ImagePaths.size(), folder.Images.size());
    std::vector<char>& written = written_[&folder];
    written.assign(count, 0);
    std::vector<std::string> names = UniqueBaseNames(folder.ImagePaths);
    for (size_t i = 0; i < count; ++i) {
        PhotoJob job;
        job.Folder = &folder;
        job.Index = i;
        job.Directory = directory;
        job.BaseName = names[i];
        job.MakesFolderImage = i == 0 && !isRoot && folderPicture_;
        job.Written = &written[i];
        jobs.push_back(std::move(job));
    }
    for (size_t c = 0; c < node.ChildCount(); ++c) PrepareFolder(*node.Child(c), false, jobs);
}

bool GenerationPipeline::RemoveLeftOutFolders(AlbumProject::Node& node, bool isRoot) {
    bool keeps = false;
    for (size_t c = 0; c < node.ChildCount(); ++c)
        keeps = RemoveLeftOutFolders(*node.Child(c), false) || keeps;
    for (char written : written_[&node.Folder()]) keeps = keeps || written != 0;
    if (keeps || isRoot) return true;
    // The engine writes no page for a folder without a photo and without a
    // folder of photos below it, so its image folders would only be empty
    // clutter in the album, the archive and the upload. Only empty folders go.
    const std::string directory =
        FolderOutputDirectory(config_.OutputFolder, outputPaths_[&node.Folder()]);
    std::error_code ignored;
    fs::remove(directory + "main", ignored);
    fs::remove(directory + "thumb", ignored);
    fs::remove(directory, ignored);
    return false;
}

bool GenerationPipeline::ProcessPhoto(const PhotoJob& job) {
    const std::string& source = job.Folder->ImagePaths[job.Index];
    // A pipe or a device under a picture's name is skipped before anything
    // opens it: a read from it could block this worker past any cancel.
    if (!IsRegularFile(source)) return false;
    std::string imageName = job.BaseName + ".jpg";

    MainImageRequest main;
    main.BoxWidth = config_.MainImgWidth;
    main.BoxHeight = config_.MainImgHeight;
    main.OutputPath = job.Directory + "main/" + imageName;
    main.Watermark = watermark_;
    main.Quality = QualityOf(config_);
    ThumbnailRequest thumbnail;
    thumbnail.BoxWidth = config_.ThumbImgWidth;
    thumbnail.BoxHeight = config_.ThumbImgHeight;
    thumbnail.OutputPath = job.Directory + "thumb/" + imageName;
    thumbnail.Crop = chosen_->ThumbFilter != 0;

    WrittenSizes sizes;
    if (WriteMainAndThumbnail(source, main, thumbnail, sizes) != 0) return false;

    if (job.MakesFolderImage) {
        int width = 0, height = 0;
        ComposeFolderImage(folderPicture_->Background, sizes.Reduced, config_.ThumbImgWidth,
                           config_.ThumbImgHeight, width, height, job.Directory);
    }

    AlbumImage& image = job.Folder->Images[job.Index];
    image.MainImgName = imageName;
    image.ThumbImgName = imageName;
    if (chosen_->ExifInfo != 0) {
        ReadImageInfo(source, nullptr, image.Info);
        if (!image.Info.IsExif) {  // no EXIF: the decoded size stands in
            image.Info.Width = sizes.SourceWidth;
            image.Info.Height = sizes.SourceHeight;
        }
    }
    image.MainImgWidth = sizes.MainWidth;
    image.MainImgHeight = sizes.MainHeight;
    image.ThumbImgWidth = sizes.ThumbnailWidth;
    image.ThumbImgHeight = sizes.ThumbnailHeight;
    image.MainHtmlPage = job.BaseName + ".htm";
    progress_.ImagesDone++;
    progress_.SetCurrentFile(imageName);
    return true;
}

void GenerationPipeline::ProcessPhotos(std::vector<PhotoJob>& jobs, GenerationOutcome& outcome) {
    std::atomic<size_t> next{0};
    std::atomic<int> skipped{0};
    auto work = [&] {
        for (;;) {
            if (progress_.CancelRequested()) return;
            size_t i = next++;
            if (i >= jobs.size()) return;
            bool ok = ProcessPhoto(jobs[i]);
            *jobs[i].Written = ok ? 1 : 0;
            if (!ok) skipped++;
        }
    };
    std::vector<std::thread> workers;
    unsigned count = WorkerCount(jobs.size());
    for (unsigned w = 1; w < count; ++w) workers.emplace_back(work);
    work();  // this thread is a worker too
    for (std::thread& worker : workers) worker.join();
    outcome.SkippedPhotos = skipped;
    size_t attempted = std::min(next.load(), jobs.size()); // every one of them has ended
    for (size_t i = 0; i < attempted; ++i)
        if (!*jobs[i].Written)
            outcome.SkippedPaths.push_back(jobs[i].Folder->ImagePaths[jobs[i].Index]);
}

void GenerationPipeline::RunEngine(GenerationOutcome& outcome) {
    GeneratedAlbum generated(album_, [this](const AlbumFolder& folder, size_t index) {
        auto found = written_.find(&folder);
        return found != written_.end() && index < found->second.size() && found->second[index];
    });
    // Photos that were skipped get no image and no page: the totals shrink
    // with them so that the progress still ends at its total.
    progress_.ImagesTotal -= outcome.SkippedPhotos;
    progress_.HtmlTotal = CountGenerationWork(generated, chosen_->RowItems * chosen_->ColumnItems).Pages;

    std::unique_ptr<IVellumix, EngineDeleter> engine(VX_CreateVellumix());
    if (!engine) {
        outcome.Result = -1;
        outcome.ErrorText = "The page generator could not be started.";
        return;
    }
    outcome.EngineRan = true;
    engine->SetAlbum(&generated, &config_, &progress_);
    if (engine->Generate() == 0) return;
    outcome.Result = -1;
    outcome.ErrorText = engine->GetErrorText();
    if (outcome.ErrorText.empty())
        outcome.ErrorText = "The album pages could not be written to " + config_.OutputFolder +
                            " (check the template \"" + chosen_->Name + "\" and its style).";
}

GenerationOutcome GenerationPipeline::Run() {
    GenerationOutcome outcome;
    written_.clear();
    if (!ChooseTemplate(outcome) || !StartImaging()) {
        if (outcome.ErrorText.empty()) outcome.ErrorText = "The image library could not be started.";
        outcome.Result = -1;
        progress_.State = kGenerationFailed;
        return outcome;
    }
    std::string photo = AlbumPhotoInRebuiltFolders(album_, config_.OutputFolder);
    if (!photo.empty()) {
        outcome.Result = -1;
        outcome.ErrorText = "The output folder " + config_.OutputFolder +
                            " would overwrite the album's own photos (" + photo +
                            "). Please choose another output folder.";
        progress_.State = kGenerationFailed;
        return outcome;
    }
    std::error_code ignored;
    fs::remove_all(config_.OutputFolder + "res", ignored);  // the engine rebuilds it

    watermark_ = ConfigProperty(config_, "WaterMark");
    // Fonts are set up here, before the workers start, never by two of them at once.
    if (!watermark_.empty()) StartTextRendering();

    AlbumProject::Node* root = album_.RootNode();
    folderPicture_.reset();
    if (root && root->ChildCount() > 0 && !chosen_->FolderName.empty()) {
        auto picture = std::make_shared<FolderPicture>();
        if (LoadPicture(ProgramFolder() + "res/folders/" + chosen_->FolderName,
                        picture->Background) == 0)
            folderPicture_ = picture;
    }

    auto started = std::chrono::steady_clock::now();
    std::vector<PhotoJob> jobs;
    outputPaths_ = OutputFolderPaths(album_);
    if (root) PrepareFolder(*root, true, jobs);
    ProcessPhotos(jobs, outcome);
    folderPicture_.reset();
    auto imagesDone = std::chrono::steady_clock::now();
    outcome.ImageSeconds = std::chrono::duration<double>(imagesDone - started).count();

    if (progress_.CancelRequested()) {
        outcome.Cancelled = true;
        return outcome;
    }
    if (root) RemoveLeftOutFolders(*root, true);
    RunEngine(outcome);
    outcome.PageSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - imagesDone).count();
    outcome.Cancelled = progress_.CancelRequested();
    return outcome;
}
