#include "GenerationPipeline.h"

#include "AlbumPages.h"
#include "ContentHash.h"
#include "FileStamp.h"
#include "GeneratedAlbum.h"
#include "ImageSettingsKey.h"
#include "OutputNames.h"
#include "OutputPruning.h"
#include "OutputSafety.h"
#include "UnchangedFiles.h"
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
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

namespace kestor {

namespace fs = std::filesystem;

struct GenerationPipeline::FolderPicture {
    Picture Background;
};

namespace {
const char kFolderImageName[] = "folder_1.jpg"; // what ComposeFolderImage writes
// Where the earlier run's resources wait while the engine writes them afresh.
const char kPreviousResources[] = ".kestor-res-previous";
} // namespace

struct GenerationPipeline::PhotoJob {
    AlbumFolder* Folder = nullptr;
    size_t Index = 0;
    std::string Directory; // the folder's output directory, ending with "/"
    std::string BaseName;
    std::string RecordKey; // the main image's path in the output folder
    bool MakesFolderImage = false;
    char* Written = nullptr; // this photo's flag in written_, set by its worker only
    // Set by its worker only:
    std::optional<ImageRecord> Record; // the images as they are now
    bool Kept = false;                 // the earlier run's images were kept
    std::string SkipReason;            // why the photo was left out

    std::string ImageName() const { return BaseName + ".jpg"; }
    std::string MainPath() const { return Directory + "main/" + ImageName(); }
    std::string ThumbnailPath() const { return Directory + "thumb/" + ImageName(); }
    std::string FolderImagePath() const { return Directory + "thumb/" + kFolderImageName; }
};

namespace {

struct EngineDeleter {
    void operator()(IVellumix* engine) const { VX_DeleteVellumix(engine); }
};

Failure FolderFailure(const std::string& what, const std::string& folder,
                      const std::error_code& error) {
    return MakeFailure(FailureCode::Unwritable, "The output folder " + folder + " cannot be " +
                                                    what + ": " + error.message() + ".");
}

Status CreateFolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (fs::is_directory(folder)) return Status::Ok();
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
    return FolderFailure("created", folder, error);
}

Status RemoveTree(const std::string& folder) {
    std::error_code error;
    fs::remove_all(folder, error);
    if (error) return FolderFailure("emptied", folder, error);
    return Status::Ok();
}

// Removes what a failed photo may have left half made.
void RemoveFiles(std::initializer_list<std::string> paths) {
    for (const std::string& path : paths) {
        std::error_code error; // a file that is not there is what is wanted
        fs::remove(path, error);
    }
}

std::optional<unsigned> QualityOf(const CKesConfig& config) {
    if (config.ImageQuality < 0 || config.ImageQuality > 100) return std::nullopt;
    return static_cast<unsigned>(config.ImageQuality);
}

} // namespace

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

Status GenerationPipeline::ChooseTemplate() {
    chosen_ = CurrentTemplate(config_);
    if (!chosen_) return MakeFailure(FailureCode::Invalid, "No template is chosen for the album.");
    if (chosen_->RowItems < 1 || chosen_->ColumnItems < 1)
        return MakeFailure(FailureCode::Invalid,
                           "The template \"" + chosen_->Name +
                               "\" needs at least one row and one column of thumbnails.");
    return Status::Ok();
}

unsigned GenerationPipeline::WorkerCount(size_t jobCount) const {
    unsigned workers = options_.Jobs ? options_.Jobs : std::thread::hardware_concurrency();
    if (workers == 0) workers = 1;
    if (jobCount < workers) workers = static_cast<unsigned>(std::max<size_t>(jobCount, 1));
    return workers;
}

Status GenerationPipeline::PrepareImageFolder(const std::string& folder) const {
    // A full run starts from empty image folders; any other run keeps the
    // images it may reuse and removes the rest once it knows what is current.
    if (options_.Full) {
        Status removed = RemoveTree(folder);
        if (!removed) return removed;
    }
    return CreateFolder(folder);
}

Status GenerationPipeline::PrepareFolder(AlbumProject::Node& node, bool isRoot,
                                         std::vector<PhotoJob>& jobs) {
    if (progress_.CancelRequested()) return Status::Ok();
    AlbumFolder& folder = node.Folder();
    std::string directory = FolderOutputDirectory(config_.OutputFolder, outputPaths_[&folder]);
    for (const std::string& created : {directory, directory + "main", directory + "thumb"}) {
        Status prepared =
            created == directory ? CreateFolder(created) : PrepareImageFolder(created);
        if (!prepared) return prepared;
    }

    size_t count = std::min(folder.ImagePaths.size(), folder.Images.size());
    std::vector<char>& written = written_[&folder];
    written.assign(count, 0);
    std::vector<std::string> names = UniqueBaseNames(folder.ImagePaths);
    const std::string relative = directory.substr(config_.OutputFolder.size());
    for (size_t i = 0; i < count; ++i) {
        PhotoJob job;
        job.Folder = &folder;
        job.Index = i;
        job.Directory = directory;
        job.BaseName = names[i];
        job.RecordKey = relative + "main/" + job.ImageName();
        job.MakesFolderImage = i == 0 && !isRoot && folderPicture_;
        job.Written = &written[i];
        jobs.push_back(std::move(job));
    }
    for (size_t c = 0; c < node.ChildCount(); ++c) {
        Status prepared = PrepareFolder(*node.Child(c), false, jobs);
        if (!prepared) return prepared;
    }
    return Status::Ok();
}

bool GenerationPipeline::RemoveLeftOutFolders(AlbumProject::Node& node, bool isRoot) {
    bool keeps = false;
    for (size_t c = 0; c < node.ChildCount(); ++c)
        keeps = RemoveLeftOutFolders(*node.Child(c), false) || keeps;
    for (char written : written_[&node.Folder()])
        keeps = keeps || written != 0;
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

namespace {

// The hash of the file at `path` and its stamp; the earlier hash when the
// stamp is the earlier one, without reading the file.
Status HashWithStamp(const std::string& path, const FileStamp* earlierStamp, uint64_t earlierHash,
                     uint64_t& hash, FileStamp& stamp) {
    std::optional<FileStamp> now = StampOf(path);
    if (!now) return MakeFailure(FailureCode::NotFound, path + " is no file.");
    stamp = *now;
    if (earlierStamp && !earlierStamp->IsEmpty() && *earlierStamp == stamp) {
        hash = earlierHash;
        return Status::Ok();
    }
    Result<uint64_t> read = HashFileContent(path);
    if (!read) return read.Error();
    hash = read.Value();
    return Status::Ok();
}

} // namespace

Status GenerationPipeline::HashImages(const PhotoJob& job, ImageRecord& record,
                                      const ImageRecord* earlier) const {
    record.FolderImageHash = 0;
    record.FolderImageStamp = FileStamp();
    Status main = HashWithStamp(job.MainPath(), earlier ? &earlier->MainStamp : nullptr,
                                earlier ? earlier->MainHash : 0, record.MainHash, record.MainStamp);
    if (!main) return main;
    Status thumbnail = HashWithStamp(
        job.ThumbnailPath(), earlier ? &earlier->ThumbnailStamp : nullptr,
        earlier ? earlier->ThumbnailHash : 0, record.ThumbnailHash, record.ThumbnailStamp);
    if (!thumbnail || !job.MakesFolderImage) return thumbnail;
    return HashWithStamp(job.FolderImagePath(), earlier ? &earlier->FolderImageStamp : nullptr,
                         earlier ? earlier->FolderImageHash : 0, record.FolderImageHash,
                         record.FolderImageStamp);
}

uint64_t GenerationPipeline::SettingsKeyOf(const PhotoJob& job) const {
    return job.MakesFolderImage ? folderImageKey_ : imageKey_;
}

const ImageRecord* GenerationPipeline::EarlierImages(const PhotoJob& job) const {
    if (options_.Full || !record_) return nullptr;
    return record_->Find(job.RecordKey);
}

bool GenerationPipeline::KeepEarlierImages(const PhotoJob& job, uint64_t sourceHash,
                                           ImageRecord& record) const {
    const ImageRecord* earlier = EarlierImages(job);
    if (!earlier || earlier->SourceHash != sourceHash || SettingsKeyOf(job) == 0 ||
        earlier->SettingsKey != SettingsKeyOf(job))
        return false;
    // The images must still be the ones that run wrote: one edited, damaged
    // or removed since is made again.
    ImageRecord now = *earlier;
    if (!HashImages(job, now, earlier).IsOk() || !(now == *earlier)) return false;
    record = now;
    return true;
}

Status GenerationPipeline::WriteImages(const PhotoJob& job, uint64_t sourceHash,
                                       ImageRecord& record) const {
    const std::string& source = job.Folder->ImagePaths[job.Index];
    MainImageRequest main;
    main.BoxWidth = config_.MainImgWidth;
    main.BoxHeight = config_.MainImgHeight;
    main.OutputPath = job.MainPath();
    main.Watermark = watermark_;
    main.Quality = QualityOf(config_);
    ThumbnailRequest thumbnail;
    thumbnail.BoxWidth = config_.ThumbImgWidth;
    thumbnail.BoxHeight = config_.ThumbImgHeight;
    thumbnail.OutputPath = job.ThumbnailPath();
    thumbnail.Crop = chosen_->ThumbFilter != 0;

    WrittenSizes sizes;
    Status written = WriteMainAndThumbnail(source, main, thumbnail, sizes);
    if (!written) return written;

    if (job.MakesFolderImage) {
        int width = 0, height = 0;
        Status composed =
            ComposeFolderImage(folderPicture_->Background, sizes.Reduced, config_.ThumbImgWidth,
                               config_.ThumbImgHeight, width, height, job.Directory);
        if (!composed) return composed;
    }
    record.SourceHash = sourceHash;
    record.SettingsKey = SettingsKeyOf(job);
    record.MainWidth = sizes.MainWidth;
    record.MainHeight = sizes.MainHeight;
    record.ThumbnailWidth = sizes.ThumbnailWidth;
    record.ThumbnailHeight = sizes.ThumbnailHeight;
    record.SourceWidth = sizes.SourceWidth;
    record.SourceHeight = sizes.SourceHeight;
    return HashImages(job, record, nullptr);
}

Status GenerationPipeline::FillPhotoRecord(const PhotoJob& job, const ImageRecord& record) const {
    const std::string& source = job.Folder->ImagePaths[job.Index];
    AlbumImage& image = job.Folder->Images[job.Index];
    if (chosen_->ExifInfo != 0) {
        Status read = ReadImageInfo(source, nullptr, image.Info);
        if (!read) return read;
        if (!image.Info.IsExif) { // no EXIF: the decoded size stands in
            image.Info.Width = record.SourceWidth;
            image.Info.Height = record.SourceHeight;
        }
    }
    image.MainImgName = job.ImageName();
    image.ThumbImgName = job.ImageName();
    image.MainImgWidth = record.MainWidth;
    image.MainImgHeight = record.MainHeight;
    image.ThumbImgWidth = record.ThumbnailWidth;
    image.ThumbImgHeight = record.ThumbnailHeight;
    image.MainHtmlPage = job.BaseName + ".htm";
    return Status::Ok();
}

Status GenerationPipeline::ProcessPhoto(PhotoJob& job) {
    const std::string& source = job.Folder->ImagePaths[job.Index];
    // A pipe or a device under a picture's name is skipped before anything
    // opens it: a read from it could block this worker past any cancel.
    if (!IsRegularFile(source)) return MakeFailure(FailureCode::NotFound, source + " is no file.");
    // The photo's bytes decide, not its date: a copy with another date keeps
    // its images, a photo edited in place gets new ones. Only a photo the
    // file system shows untouched since the last run is not read again.
    const ImageRecord* earlier = EarlierImages(job);
    uint64_t sourceHash = 0;
    FileStamp sourceStamp;
    Status hashed = HashWithStamp(source, earlier ? &earlier->SourceStamp : nullptr,
                                  earlier ? earlier->SourceHash : 0, sourceHash, sourceStamp);
    if (!hashed) return hashed;

    ImageRecord record;
    job.Kept = KeepEarlierImages(job, sourceHash, record);
    // A photo whose images, folder image or camera data cannot all be made
    // is left out whole, and reported with the photos that cannot be read.
    Status made = job.Kept ? Status::Ok() : WriteImages(job, sourceHash, record);
    if (made) made = FillPhotoRecord(job, record);
    if (!made) {
        RemoveFiles({job.MainPath(), job.ThumbnailPath()});
        if (job.MakesFolderImage) RemoveFiles({job.FolderImagePath()});
        return made;
    }
    record.SourceStamp = sourceStamp;
    job.Record = record;
    progress_.ImagesDone++; // kept images count as done: the bar stays honest
    progress_.SetCurrentFile(job.ImageName());
    return Status::Ok();
}

void GenerationPipeline::ProcessPhotos(std::vector<PhotoJob>& jobs, GenerationOutcome& outcome) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (;;) {
            if (progress_.CancelRequested()) return;
            size_t i = next++;
            if (i >= jobs.size()) return;
            Status processed = ProcessPhoto(jobs[i]);
            *jobs[i].Written = processed ? 1 : 0;
            if (!processed) jobs[i].SkipReason = processed.Text();
        }
    };
    std::vector<std::thread> workers;
    unsigned count = WorkerCount(jobs.size());
    for (unsigned w = 1; w < count; ++w)
        workers.emplace_back(work);
    work(); // this thread is a worker too
    for (std::thread& worker : workers)
        worker.join();
    size_t attempted = std::min(next.load(), jobs.size()); // every one of them has ended
    for (size_t i = 0; i < attempted; ++i)
        if (!*jobs[i].Written)
            outcome.Skipped.push_back(
                {jobs[i].Folder->ImagePaths[jobs[i].Index], jobs[i].SkipReason});
    outcome.SkippedPhotos = static_cast<int>(outcome.Skipped.size());
}

void GenerationPipeline::RunEngine(GenerationOutcome& outcome) {
    GeneratedAlbum generated(album_, [this](const AlbumFolder& folder, size_t index) {
        auto found = written_.find(&folder);
        return found != written_.end() && index < found->second.size() && found->second[index];
    });
    // Photos that were skipped get no image and no page: the totals shrink
    // with them so that the progress still ends at its total.
    progress_.ImagesTotal -= outcome.SkippedPhotos;
    progress_.HtmlTotal =
        CountGenerationWork(generated, chosen_->RowItems * chosen_->ColumnItems).Pages;

    pages_ = AlbumPagePaths(generated, chosen_->RowItems * chosen_->ColumnItems, FrameMode());

    std::unique_ptr<IVellumix, EngineDeleter> engine(VX_CreateVellumix());
    if (!engine) {
        outcome.Result =
            MakeFailure(FailureCode::Internal, "The page generator could not be started.");
        return;
    }
    outcome.EngineRan = true;
    engine->SetAlbum(&generated, &config_, &progress_);
    if (engine->Generate() == 0) return;
    // The engine's report names the template's script error; without one the
    // pages could not be written.
    std::string report = engine->GetErrorText();
    if (report.empty())
        report = "The album pages could not be written to " + config_.OutputFolder +
                 " (check the template \"" + chosen_->Name + "\" and its style).";
    outcome.Result = MakeFailure(FailureCode::Invalid, report);
}

void GenerationPipeline::KeepRecord(const std::vector<PhotoJob>& jobs, bool cancelled,
                                    GenerationOutcome& outcome) {
    // A cancelled run keeps what the earlier run recorded for the photos it
    // did not reach: every entry is checked against the files before use.
    if (!cancelled) record_->ClearImages();
    for (const PhotoJob& job : jobs) {
        if (job.Record) record_->Set(job.RecordKey, *job.Record);
        if (job.Kept) outcome.KeptPhotos++;
    }
}

void GenerationPipeline::SaveRecord(GenerationOutcome& outcome) const {
    Status saved = record_->Save();
    if (!saved) outcome.RecordNotice = saved.Text();
}

void GenerationPipeline::RemovePagesNoLongerWritten(const RegenerationRecord& earlier) const {
    const std::string output = fs::path(config_.OutputFolder).parent_path().string();
    std::set<std::string> folders;
    for (const std::string& page : earlier.Pages()) {
        if (pages_.count(page) || page.find("..") != std::string::npos || page[0] == '/') continue;
        RemoveFiles({config_.OutputFolder + page});
        fs::path folder = fs::path(config_.OutputFolder + page).parent_path();
        if (folder.filename() == "main") {
            folders.insert(folder.string());
            folder = folder.parent_path();
        }
        if (folder.string() != output) folders.insert(folder.string());
    }
    // Deepest first: a folder taken out of the album goes once nothing is left in it.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        std::error_code notEmpty;
        fs::remove(*folder, notEmpty);
    }
}

bool GenerationPipeline::FrameMode() const {
    // The engine writes frame pages when the template has a frame page.
    return IsRegularFile(config_.TemplatePath + chosen_->Name + "/frame.htt");
}

void GenerationPipeline::RemoveImagesOfRemovedPhotos(const RegenerationRecord& earlier,
                                                     const std::vector<PhotoJob>& jobs) const {
    std::set<std::string> current;
    for (const PhotoJob& job : jobs)
        current.insert(job.RecordKey);
    for (const auto& [key, image] : earlier.Images()) {
        if (current.count(key)) continue;
        size_t main = key.rfind("main/");
        // Only names the run itself gives, inside the output folder.
        if (main == std::string::npos || key.find("..") != std::string::npos || key[0] == '/')
            continue;
        const std::string directory = config_.OutputFolder + key.substr(0, main);
        const std::string name = key.substr(main + 5);
        const std::string page = name.substr(0, name.rfind('.')) + ".htm";
        RemoveFiles(
            {directory + "main/" + name, directory + "main/" + page, directory + "thumb/" + name});
        if (image.FolderImageHash != 0) RemoveFiles({directory + "thumb/" + kFolderImageName});
        std::error_code notEmpty; // a folder that still holds files stays
        fs::remove(directory + "main", notEmpty);
        fs::remove(directory + "thumb", notEmpty);
    }
}

Status GenerationPipeline::PruneImageFolders(const std::vector<PhotoJob>& jobs) const {
    std::map<std::string, std::set<std::string>> keep; // folder -> names kept in it
    std::set<std::string> outputDirectories;
    for (const auto& [folder, path] : outputPaths_) {
        const std::string directory = FolderOutputDirectory(config_.OutputFolder, path);
        outputDirectories.insert(directory);
        keep[directory + "main"];
        keep[directory + "thumb"];
    }
    for (const PhotoJob& job : jobs) {
        if (!*job.Written) continue;
        keep[job.Directory + "main"].insert({job.ImageName(), job.BaseName + ".htm"});
        keep[job.Directory + "thumb"].insert(job.ImageName());
        if (job.MakesFolderImage) keep[job.Directory + "thumb"].insert(kFolderImageName);
    }
    for (const auto& [folder, names] : keep) {
        Status pruned = PruneFolder(folder, names, outputDirectories);
        if (!pruned) return pruned;
    }
    return Status::Ok();
}

Status GenerationPipeline::SetResourcesAside(std::string& previous) const {
    previous.clear();
    const std::string resources = config_.OutputFolder + "res";
    const std::string aside = config_.OutputFolder + kPreviousResources;
    Status cleared = RemoveTree(aside); // left by a run that did not end
    if (!cleared) return cleared;
    std::error_code error;
    if (options_.Full || !fs::is_directory(resources, error)) return RemoveTree(resources);
    // The engine writes "res" afresh; files that come out the same are then
    // swapped back, so they keep their identity (KeepUnchangedFiles).
    fs::rename(resources, aside, error);
    if (error) return RemoveTree(resources);
    previous = aside;
    return Status::Ok();
}

GenerationOutcome GenerationPipeline::Fail(GenerationOutcome& outcome, Failure failure) {
    outcome.Result = std::move(failure);
    progress_.State = kGenerationFailed;
    return outcome;
}

void GenerationPipeline::PrepareFolderPicture() {
    AlbumProject::Node* root = album_.RootNode();
    folderPicture_.reset();
    folderImageKey_ = 0;
    if (!root || root->ChildCount() == 0 || chosen_->FolderName.empty()) return;
    const std::string background = ProgramFolder() + "res/folders/" + chosen_->FolderName;
    auto picture = std::make_shared<FolderPicture>();
    if (!LoadPicture(background, picture->Background).IsOk()) return;
    folderPicture_ = picture;
    folderImageKey_ = FolderImageSettingsKey(imageKey_, background);
}

GenerationOutcome GenerationPipeline::Run() {
    GenerationOutcome outcome;
    written_.clear();
    if (Status chosen = ChooseTemplate(); !chosen) return Fail(outcome, chosen.Error());
    if (!StartImaging())
        return Fail(outcome,
                    MakeFailure(FailureCode::Internal, "The image library could not be started."));
    std::string photo = AlbumPhotoInRebuiltFolders(album_, config_.OutputFolder);
    if (!photo.empty())
        return Fail(outcome, MakeFailure(FailureCode::Refused,
                                         "The output folder " + config_.OutputFolder +
                                             " would overwrite the album's own photos (" + photo +
                                             "). Please choose another output folder."));

    watermark_ = ConfigProperty(config_, "WaterMark");
    // Fonts are set up here, before the workers start, never by two of them at once.
    if (!watermark_.empty()) StartTextRendering();
    imageKey_ = ImageSettingsKey(config_, *chosen_, watermark_);
    PrepareFolderPicture();
    record_.emplace(config_.OutputFolder);
    if (!options_.Full) record_->Load();
    const RegenerationRecord earlier = *record_;

    auto started = std::chrono::steady_clock::now();
    std::vector<PhotoJob> jobs;
    outputPaths_ = OutputFolderPaths(album_);
    AlbumProject::Node* root = album_.RootNode();
    if (root) {
        Status prepared = PrepareFolder(*root, true, jobs);
        if (!prepared) return Fail(outcome, prepared.Error());
    }
    ProcessPhotos(jobs, outcome);
    folderPicture_.reset();
    KeepRecord(jobs, progress_.CancelRequested(), outcome);
    auto imagesDone = std::chrono::steady_clock::now();
    outcome.ImageSeconds = std::chrono::duration<double>(imagesDone - started).count();

    if (progress_.CancelRequested()) {
        SaveRecord(outcome);
        outcome.Cancelled = true;
        return outcome;
    }
    if (!options_.Full) {
        RemoveImagesOfRemovedPhotos(earlier, jobs);
        Status pruned = PruneImageFolders(jobs);
        if (!pruned) {
            SaveRecord(outcome);
            return Fail(outcome, pruned.Error());
        }
    }
    if (root) RemoveLeftOutFolders(*root, true);
    std::string previousResources;
    Status setAside = SetResourcesAside(previousResources);
    if (!setAside) {
        SaveRecord(outcome);
        return Fail(outcome, setAside.Error());
    }
    RunEngine(outcome);
    const bool pagesWritten = !outcome.Failed() && !progress_.CancelRequested();
    if (pagesWritten && !options_.Full) RemovePagesNoLongerWritten(earlier);
    // Pages of the earlier run that this one may not have reached stay
    // listed, for the next run to remove.
    std::set<std::string> pages = pages_;
    if (!pagesWritten) pages.insert(earlier.Pages().begin(), earlier.Pages().end());
    record_->SetPages(std::move(pages));
    SaveRecord(outcome);
    if (!previousResources.empty()) {
        if (!outcome.Failed()) KeepUnchangedFiles(previousResources, config_.OutputFolder + "res");
        Status removed = RemoveTree(previousResources);
        if (!removed && !outcome.Failed()) Fail(outcome, removed.Error());
    }
    outcome.PageSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - imagesDone).count();
    outcome.Cancelled = progress_.CancelRequested();
    return outcome;
}

} // namespace kestor
