#pragma once
// One album generation run: output folders, images, then pages.
//
//   GenerationPipeline run(album, config, progress);
//   run.PrepareProgress();            // counts, before the progress is shown
//   GenerationOutcome outcome = run.Run();   // on a generation thread
//
// Photos are processed by a pool of workers, one photo per worker at a time;
// each photo's record is written only by its worker, and the progress counters
// are atomics. A cancel (progress state 2) lets the photos in flight finish and
// starts no new one; the engine then never runs. The engine runs after all
// images are written, over the photos that could be decoded.
//
// Unless a full run is asked for, images whose inputs did not change since
// the last run into the same folder (see RegenerationRecord) are kept as
// they are, and the files of photos no longer in the album are removed: the
// tree ends byte for byte as a full run into an empty folder leaves it.

#include "album/AlbumProject.h"
#include "engine/GenerationProgress.h"
#include "engine/KesConfig.h"
#include "generation/RegenerationRecord.h"
#include "platform/Failure.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestor {

struct GenerationOptions {
    unsigned Jobs = 0; // worker threads; 0: one per processor core
    bool Full = false; // make every image again, whatever the earlier run left
};

// A photo the run left out, and why, in the words the user reads.
struct SkippedPhoto {
    std::string Path;
    std::string Reason;
};

struct GenerationOutcome {
    // A failure says why the run failed (the engine's report, or ours); a
    // finished or cancelled run is no failure.
    Status Result;
    bool Cancelled = false; // the user asked to stop
    bool EngineRan = false;
    // Photos left out: not decoded, or their folder image or camera data
    // could not be made; in album order. SkippedPhotos is their number.
    std::vector<SkippedPhoto> Skipped;
    int SkippedPhotos = 0;
    int KeptPhotos = 0;       // photos whose images from the earlier run were kept
    std::string RecordNotice; // why the record for the next run could not be kept
    double ImageSeconds = 0;  // wall-clock time of the image stage
    double PageSeconds = 0;   // wall-clock time of the engine

    bool Failed() const { return !Result.IsOk(); }
    std::vector<std::string> SkippedPaths() const {
        std::vector<std::string> paths;
        for (const SkippedPhoto& photo : Skipped)
            paths.push_back(photo.Path);
        return paths;
    }
    // Why the run failed; empty when it did not.
    std::string ErrorText() const { return Failed() ? Result.Text() : std::string(); }
};

class GenerationPipeline {
public:
    GenerationPipeline(AlbumProject& album, const CKesConfig& config, GenerationProgress& progress,
                       GenerationOptions options = {});

    // Resets the progress record and fills in the totals of the run.
    void PrepareProgress();

    // Writes the album into config.OutputFolder.
    GenerationOutcome Run();

private:
    struct PhotoJob;
    struct FolderJobs;

    Status ChooseTemplate();
    GenerationOutcome Fail(GenerationOutcome& outcome, Failure failure);
    void PrepareFolderPicture();
    Status PrepareFolder(AlbumProject::Node& node, bool isRoot, std::vector<PhotoJob>& jobs);
    Status PrepareImageFolder(const std::string& folder) const;
    void ProcessPhotos(std::vector<PhotoJob>& jobs, GenerationOutcome& outcome);
    Status ProcessPhoto(PhotoJob& job);
    uint64_t SettingsKeyOf(const PhotoJob& job) const;
    // Hashes the photo's images into `record`, reusing `earlier`'s hashes of
    // files whose stamps did not change.
    Status HashImages(const PhotoJob& job, ImageRecord& record, const ImageRecord* earlier) const;
    const ImageRecord* EarlierImages(const PhotoJob& job) const;
    bool KeepEarlierImages(const PhotoJob& job, uint64_t sourceHash, ImageRecord& record) const;
    Status WriteImages(const PhotoJob& job, uint64_t sourceHash, ImageRecord& record) const;
    Status FillPhotoRecord(const PhotoJob& job, const ImageRecord& record) const;
    void KeepRecord(const std::vector<PhotoJob>& jobs, bool cancelled, GenerationOutcome& outcome);
    // Removes, as far as it can, what the earlier run made for photos no
    // longer in the album; in a folder still in the album, a file that could
    // not go is reported by PruneImageFolders.
    void RemoveImagesOfRemovedPhotos(const RegenerationRecord& earlier,
                                     const std::vector<PhotoJob>& jobs) const;
    void SaveRecord(GenerationOutcome& outcome) const;
    void RemovePagesNoLongerWritten(const RegenerationRecord& earlier) const;
    bool FrameMode() const;
    Status PruneImageFolders(const std::vector<PhotoJob>& jobs) const;
    Status SetResourcesAside(std::string& previous) const;
    // Removes the empty output folders of album folders the engine leaves out;
    // true when `node` keeps its output (a photo written here or below).
    bool RemoveLeftOutFolders(AlbumProject::Node& node, bool isRoot);
    void RunEngine(GenerationOutcome& outcome);
    unsigned WorkerCount(size_t jobCount) const;

    AlbumProject& album_;
    const CKesConfig& config_;
    GenerationProgress& progress_;
    GenerationOptions options_;
    const TemplateInfo* chosen_ = nullptr;
    std::string watermark_;
    struct FolderPicture;
    std::shared_ptr<FolderPicture> folderPicture_;
    std::map<const AlbumFolder*, std::vector<char>> written_;
    std::map<const AlbumFolder*, std::string> outputPaths_; // see OutputFolderPaths
    std::optional<RegenerationRecord> record_;              // this run's, from the earlier run's
    std::set<std::string> pages_;                           // the pages the engine writes this run
    uint64_t imageKey_ = 0;                                 // ImageSettingsKey of this run
    uint64_t folderImageKey_ = 0;                           // FolderImageSettingsKey of this run
};

} // namespace kestor
