#include "GenerationSession.h"

#include "OutputSafety.h"
#include "TemplateIcons.h"

#include "platform/PathText.h"

SavedPageValues SavedSettingsValues(CKesConfig& config) {
    SavedPageValues values;
    values.Options = CurrentOptions(config);
    GeneralPageValues& general = values.General;
    general.Title = config.AlbumTitle;
    general.Location = config.Location;
    general.AddSubFolder = config.AddSubFolder != 0;
    if (!CurrentTemplate(config)) {
        general.TemplateIndex = config.Templates.size(); // applying it says none is installed
        return values;
    }
    size_t index = static_cast<size_t>(config.TemplateIndex);
    TemplateChoice choice = LoadTemplateChoice(config, index);
    const TemplateInfo& info = config.Templates[index];
    general.TemplateIndex = index;
    general.Style = choice.Style;
    general.MainImgWidth = choice.MainImgWidth;
    general.ThumbImgWidth = choice.ThumbImgWidth;
    general.Rows = info.RowItems;
    general.Columns = info.ColumnItems;
    general.OutputFolder = ComputeOutputFolder(config);
    return values;
}

bool RequestGenerationCancel(GenerationProgress& progress) {
    int32_t running = kGenerationRunning;
    return progress.State.compare_exchange_strong(running, kGenerationCancelRequested);
}

GenerationSession::GenerationSession(AlbumProject& album, CKesConfig& config,
                                     GenerationOptions options)
    : album_(album), config_(config), pipeline_(album, config, progress_, options) {}

GenerationSession::~GenerationSession() {
    if (!thread_.joinable()) return;
    RequestGenerationCancel(progress_);
    thread_.join();
}

CleanAnswer GenerationSession::AskSafely(const CleanQuestion& ask, const std::string& folder,
                                         const std::string& question, std::string& refusal) const {
    CleanAnswer answer = ask(question);
    if (answer != CleanAnswer::Yes) return answer;
    std::string photo = AlbumPhotoInside(album_, folder);
    if (photo.empty()) return answer;
    refusal = "Cleaning the output folder " + folder + " would delete the album's own photos (" +
              photo + "). Please choose another output folder.";
    return CleanAnswer::Cancel;
}

int GenerationSession::ApplySettings(const GeneralPageValues& general,
                                     const OptionsPageValues& options, const CleanQuestion& ask,
                                     std::string& message) {
    std::string folder = EnsureTrailingSeparator(general.OutputFolder);
    std::string refusal;
    int result = ApplyGeneralPage(
        config_, general,
        [&](const std::string& question) { return AskSafely(ask, folder, question, refusal); },
        message);
    // The Options page is applied whatever the General page answered.
    ApplyOptionsPage(config_, options);
    MeasureTemplateIcons(config_);
    if (result != 0 && message.empty()) message = refusal;
    return result;
}

void GenerationSession::Start() {
    if (thread_.joinable()) Join();
    pipeline_.PrepareProgress();
    if (cancelRequested_) progress_.State = kGenerationCancelRequested;
    cancelRequested_ = false;
    joined_ = false;
    outcome_ = GenerationOutcome();
    ended_.store(false, std::memory_order_release);
    thread_ = std::thread([this] { RunOnThread(); });
}

void GenerationSession::RunOnThread() {
    outcome_ = pipeline_.Run();
    ended_.store(true, std::memory_order_release);
}

void GenerationSession::RequestCancel() {
    if (!thread_.joinable()) cancelRequested_ = true;
    RequestGenerationCancel(progress_);
}

GenerationOutcome GenerationSession::Join() {
    if (thread_.joinable()) {
        thread_.join();
        joined_ = true;
    }
    return outcome_;
}

bool GenerationSession::RecordInHistory(AlbumHistory& history, std::time_t now) const {
    if (!joined_ || !IsFinished(outcome_)) return true;
    history.AddOrReplace(AlbumHistory::MakeRecord(config_.AlbumTitle, config_.OutputFolder,
                                                  static_cast<int32_t>(album_.AlbumImageCount()),
                                                  static_cast<int64_t>(now)));
    return history.SaveHistory();
}
