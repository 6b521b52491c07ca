/*
 * Drives one generation from the settings to the history. ApplySettings takes the output folder's
 * lock and applies both settings pages, PrepareOutput checks that the run may write into the
 * folder and marks it, and Start resets the progress and launches RunOnThread, which runs the
 * pipeline and then frees the lock. A cancel moves the shared progress state from running to
 * cancel-requested; a cancel made before Start is kept in cancelRequested_ and copied into the
 * progress only after PrepareProgress has reset it. Join waits for the thread and returns the
 * stored outcome, and RecordInHistory acts only on a run that was joined and finished.
 */
#include "GenerationSession.h"

#include "OutputSafety.h"
#include "TemplateIcons.h"

#include "platform/PathText.h"

namespace kestor {

SavedPageValues SavedSettingsValues(CKesConfig& config) {
    SavedPageValues values;
    values.Options = CurrentOptions(config);
    // When CurrentTemplate is false, the index becomes Templates.size(), one past the last
    // template.
    size_t index = CurrentTemplate(config) ? static_cast<size_t>(config.TemplateIndex)
                                           : config.Templates.size();
    TemplateChoice choice = LoadTemplateChoice(config, index);
    values.General = TemplateGeneralValues(config, index, choice, LocalToday());
    return values;
}

bool RequestGenerationCancel(GenerationProgress& progress) {
    int32_t running = kGenerationRunning;
    // The swap happens only while the state is still kGenerationRunning. A finished, failed or
    // already cancelling run keeps its state, and the call returns false.
    return progress.State.compare_exchange_strong(running, kGenerationCancelRequested);
}

GenerationSession::GenerationSession(AlbumProject& album, CKesConfig& config,
                                     GenerationOptions options)
    : album_(album), config_(config), pipeline_(album, config, progress_, options) {}

GenerationSession::~GenerationSession() {
    // Destroying a joinable std::thread ends the program, so a running thread is asked to stop and
    // is joined first.
    if (!thread_.joinable()) return;
    RequestGenerationCancel(progress_);
    thread_.join();
}

CleanAnswer GenerationSession::AskSafely(const CleanQuestion& ask, const std::string& folder,
                                         const std::string& question, std::string& refusal) const {
    CleanAnswer answer = ask(question);
    // Only a "Yes" is checked. When AlbumCleanRefusal objects to cleaning the folder, the answer
    // becomes Cancel and the reason stays in `refusal` for ApplySettings to report.
    if (answer != CleanAnswer::Yes) return answer;
    refusal = AlbumCleanRefusal(album_, folder, config_.TemplatePath, projectFile_);
    return refusal.empty() ? answer : CleanAnswer::Cancel;
}

Status GenerationSession::ApplySettings(const GeneralPageValues& general,
                                        const OptionsPageValues& options,
                                        const CleanQuestion& ask) {
    std::string folder = EnsureTrailingSeparator(general.OutputFolder);
    std::string refusal;
    Status applied;
    // An earlier preparation and lock are dropped, so PrepareOutput must run again. The new lock
    // is taken before the clean question, which keeps other runs out of the folder while the user
    // answers.
    outputPrepared_ = false;
    lock_.reset();
    if (!general.OutputFolder.empty()) lock_.emplace(folder);
    // A busy folder skips the General page but still falls through to the Options page below.
    if (lock_ && lock_->IsBusy()) {
        applied = MakeFailure(FailureCode::Refused, OutputFolderBusyMessage(folder));
    } else {
        applied = ApplyGeneralPage(config_, general, [&](const std::string& question) {
            return AskSafely(ask, folder, question, refusal);
        });
    }
    // The Options page is applied whatever the General page answered.
    ApplyOptionsPage(config_, options);
    MeasureTemplateIcons(config_);
    // On success the lock stays held for the run; on any failure it is released.
    if (applied) return applied;
    lock_.reset();
    // "Yes" to cleaning a folder that must not be cleaned comes back as a
    // cancel; the refusal says why.
    if (applied.Text().empty() && !refusal.empty())
        return MakeFailure(FailureCode::Refused, refusal);
    return applied;
}

std::string GenerationSession::PrepareOutput() {
    const std::string& folder = config_.OutputFolder;
    // A lock kept from ApplySettings is reused; otherwise it is taken here on
    // config_.OutputFolder.
    if (!lock_) lock_.emplace(folder);
    if (lock_->IsBusy()) {
        lock_.reset();
        return OutputFolderBusyMessage(folder);
    }
    std::string photo = AlbumPhotoInRebuiltFolders(album_, folder);
    if (!photo.empty())
        return "The output folder " + folder + " would overwrite the album's own photos (" + photo +
               "). Please choose another output folder.";
    // Only an unmarked folder is searched for entries the run would replace; a marked one already
    // holds Kestor's output.
    if (!lock_->HasKestorMark()) {
        std::string entry = FirstEntryRunWouldReplace(album_, folder);
        if (!entry.empty()) return ForeignEntryMessage(folder, entry);
    }
    lock_->SetKestorMark(); // from now on the folder holds Kestor's pages
    outputPrepared_ = true;
    return std::string();
}

void GenerationSession::EndRefused(const std::string& refusal) {
    outcome_.Result = MakeFailure(FailureCode::Refused, refusal);
    // No thread is started and ended_ stays true. Because joined_ is set with a failed outcome,
    // RecordInHistory does nothing.
    progress_.State = kGenerationFailed;
    joined_ = true;
    lock_.reset();
}

void GenerationSession::Start() {
    // A thread that is still joinable must be joined before thread_ is assigned again, or the
    // program ends.
    if (thread_.joinable()) Join();
    pipeline_.PrepareProgress();
    joined_ = false;
    outcome_ = GenerationOutcome();
    std::string refusal = outputPrepared_ ? std::string() : PrepareOutput();
    outputPrepared_ = false;
    if (!refusal.empty()) {
        cancelRequested_ = false;
        EndRefused(refusal);
        return;
    }
    // This must come after PrepareProgress, which resets the state and would otherwise erase the
    // cancel made before Start.
    if (cancelRequested_) progress_.State = kGenerationCancelRequested;
    cancelRequested_ = false;
    // The release store pairs with the acquire load in HasEnded.
    ended_.store(false, std::memory_order_release);
    thread_ = std::thread([this] { RunOnThread(); });
}

void GenerationSession::RunOnThread() {
    outcome_ = pipeline_.Run();
    lock_.reset(); // the folder is free for the next run
    // Stored last, so a watcher that sees true through HasEnded also sees the outcome written and
    // the lock freed.
    ended_.store(true, std::memory_order_release);
}

void GenerationSession::RequestCancel() {
    // With no thread yet, the flag keeps the cancel for Start.
    if (!thread_.joinable()) cancelRequested_ = true;
    RequestGenerationCancel(progress_);
}

GenerationOutcome GenerationSession::Join() {
    // On later calls the thread is already joined, and the same stored outcome is returned.
    if (thread_.joinable()) {
        thread_.join();
        joined_ = true;
    }
    return outcome_;
}

bool GenerationSession::RecordInHistory(AlbumHistory& history, std::time_t now) const {
    // True when nothing is recorded, so false only means that saving the history file failed.
    if (!joined_ || !IsFinished(outcome_)) return true;
    history.AddOrReplace(AlbumHistory::MakeRecord(config_.AlbumTitle, config_.OutputFolder,
                                                  static_cast<int32_t>(album_.AlbumImageCount()),
                                                  static_cast<int64_t>(now)));
    return history.SaveHistory();
}

} // namespace kestor
