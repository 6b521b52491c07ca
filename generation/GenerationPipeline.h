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

#include "album/AlbumProject.h"
#include "engine/GenerationProgress.h"
#include "engine/KesConfig.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct GenerationOptions {
    unsigned Jobs = 0;  // worker threads; 0: one per processor core
};

struct GenerationOutcome {
    int Result = 0;          // 0: finished or cancelled; -1: failed
    bool Cancelled = false;  // the user asked to stop
    bool EngineRan = false;
    int SkippedPhotos = 0;   // photos that could not be decoded
    std::vector<std::string> SkippedPaths; // their source paths, in album order
    std::string ErrorText;   // why the run failed (the engine's report, or ours)
    double ImageSeconds = 0; // wall-clock time of the image stage
    double PageSeconds = 0;  // wall-clock time of the engine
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

    bool ChooseTemplate(GenerationOutcome& outcome);
    void PrepareFolder(AlbumProject::Node& node, bool isRoot, std::vector<PhotoJob>& jobs);
    void ProcessPhotos(std::vector<PhotoJob>& jobs, GenerationOutcome& outcome);
    bool ProcessPhoto(const PhotoJob& job);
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
};
