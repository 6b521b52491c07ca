#pragma once
// One "Generate album" from start to end, the same for kestor-cli and the
// desktop program:
//
//   GenerationSession session(album, config);
//   if (Status applied = session.ApplySettings(general, options, ask); !applied) return;
//   if (!(refusal = session.PrepareOutput()).empty()) return;  // optional
//   session.Start();                      // counts the work, starts the thread
//   while (!session.HasEnded()) { ... session.Progress() ... RequestCancel() }
//   GenerationOutcome outcome = session.Join();
//   if (IsFinished(outcome)) session.RecordInHistory(history);
//
// The generation thread reads the settings and the album tree and writes the
// photo records of the album (names, sizes, image information). Neither the
// album nor the settings may change from Start() until HasEnded() is true,
// and that holds after a cancel too: a cancel lets the photos in flight and
// the page being written finish before the thread returns. The desktop
// program keeps its modal progress dialog open until then.
//
// A session holds its output folder (OutputFolderLock) from the settings'
// clean question to the end of the run: another run, in this program or in
// another, is refused that folder meanwhile.

#include "album/AlbumHistory.h"
#include "album/AlbumProject.h"
#include "engine/GenerationProgress.h"
#include "engine/KesConfig.h"
#include "generation/GenerationPipeline.h"
#include "platform/OutputFolderLock.h"
#include "settings/AlbumSettings.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace kestor {

// Answers the question asked when the output folder is not empty.
using CleanQuestion = std::function<CleanAnswer(const std::string& question)>;

// The values of both settings pages as they open on the saved settings: what
// "generate with the saved settings" applies. Loads the current template's
// descriptor into its record, as opening the General page does.
struct SavedPageValues {
    GeneralPageValues General;
    OptionsPageValues Options;
};
SavedPageValues SavedSettingsValues(CKesConfig& config);

// Asks a running generation to stop. Only a running one: a run that has
// already finished or failed keeps its state. True when the request was made.
bool RequestGenerationCancel(GenerationProgress& progress);

// A run that wrote the whole album: not cancelled, not failed.
inline bool IsFinished(const GenerationOutcome& outcome) {
    return !outcome.Failed() && !outcome.Cancelled;
}

class GenerationSession {
public:
    GenerationSession(AlbumProject& album, CKesConfig& config, GenerationOptions options = {});
    // A thread still running is asked to stop and waited for.
    ~GenerationSession();
    GenerationSession(const GenerationSession&) = delete;
    GenerationSession& operator=(const GenerationSession&) = delete;

    // The project file the album was loaded from: cleaning a folder that holds
    // it is refused.
    void SetProjectFile(const std::string& path) { projectFile_ = path; }

    // Takes the output folder's lock, then applies the General page (`ask`
    // answers the not-empty folder question), then the Options page whatever
    // the General page answered, then measures the chosen template's icons.
    // A failure's text is empty when there is nothing to show, as after
    // Cancel. A folder that another run holds is refused, and so is "Yes" to
    // cleaning a folder that AlbumCleanRefusal names, rather than deleting it.
    Status ApplySettings(const GeneralPageValues& general, const OptionsPageValues& options,
                         const CleanQuestion& ask);

    // Why the run must not write into the configured output folder, or empty
    // when it may (and then holds the folder for the run and marks it as
    // Kestor's): another run holds the folder; the run would overwrite the
    // album's own photos; or the folder holds pages or image folders of the
    // run's names that no Kestor run wrote (a "No" to the clean question keeps
    // them, and they are the user's). Start() asks this itself when it was not
    // asked before.
    std::string PrepareOutput();

    // Resets the progress record, fills in the run's totals and starts the
    // generation thread. A cancel requested before Start() still holds. When
    // PrepareOutput refuses, the run ends at once as failed with its reason.
    void Start();

    // The record the thread, the engine and the watcher share. A watcher only
    // reads it, or requests a cancel.
    GenerationProgress& Progress() { return progress_; }

    // Asks the run to stop (from the thread that calls Start). Asked before
    // Start, the run stops before its first photo.
    void RequestCancel();

    // True when no generation thread is at work: before Start(), and once the
    // run has returned. From then on the album and the settings may change.
    bool HasEnded() const { return ended_.load(std::memory_order_acquire); }

    // Waits for the thread and gives the run's outcome (again on later calls).
    GenerationOutcome Join();

    // Adds the finished run's album to the history and writes the history
    // file. Does nothing for a run that was not joined or did not finish.
    // False when the file could not be written.
    bool RecordInHistory(AlbumHistory& history, std::time_t now = std::time(nullptr)) const;

private:
    CleanAnswer AskSafely(const CleanQuestion& ask, const std::string& folder,
                          const std::string& question, std::string& refusal) const;
    void RunOnThread();
    void EndRefused(const std::string& refusal);

    AlbumProject& album_;
    CKesConfig& config_;
    GenerationProgress progress_;
    GenerationPipeline pipeline_;
    GenerationOutcome outcome_;
    std::string projectFile_;
    std::optional<OutputFolderLock> lock_;
    bool outputPrepared_ = false;
    bool cancelRequested_ = false;
    bool joined_ = false;
    std::atomic<bool> ended_{true};
    std::thread thread_;
};

} // namespace kestor
