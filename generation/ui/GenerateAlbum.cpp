#include "GenerateAlbum.h"

#include "GenerationProgressDialog.h"
#include "ViewAlbumDialog.h"

#include "generation/GenerationSession.h"
#include "generation/SkippedPhotosNotice.h"
#include "generation/TemplateIcons.h"
#include "settings/SettingsProfile.h"

#include <QString>

namespace kestor {

namespace {

const char kTitle[] = "Brackenly Web Album";

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

void ShowWarning(QWidget* parent, const AlbumActions& actions, const std::string& text) {
    MessageRequest request;
    request.Icon = QMessageBox::Warning;
    request.Title = kTitle;
    request.Text = Text(text);
    actions.Prompt(parent, request);
}

CleanQuestion AskCleanQuestion(QWidget* parent, const AlbumActions& actions) {
    return [parent, &actions](const std::string& question) {
        MessageRequest request;
        request.Icon = QMessageBox::Question;
        request.Title = kTitle;
        request.Text = Text(question);
        request.Buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        request.DefaultButton = QMessageBox::Yes;
        QMessageBox::StandardButton answer = actions.Prompt(parent, request);
        if (answer == QMessageBox::Yes) return CleanAnswer::Yes;
        if (answer == QMessageBox::No) return CleanAnswer::No;
        return CleanAnswer::Cancel; // Cancel, Escape or the close button
    };
}

GenerationOutcome SettingsRefused(const std::string& message) {
    GenerationOutcome outcome;
    if (message.empty()) {
        outcome.Cancelled = true; // the user said Cancel; nothing more to show
        return outcome;
    }
    outcome.Result = MakeFailure(FailureCode::Refused, message);
    return outcome;
}

// The album result step: the View Album dialog, which records the album when
// it closes; the history file is written at once so a later crash keeps it.
void ShowResult(QWidget* parent, const AlbumProject& album, const CKesConfig& config,
                AlbumHistory& history, const AlbumActions& actions) {
    GeneratedAlbumInfo info;
    info.OutputFolder = config.OutputFolder;
    info.Title = config.AlbumTitle;
    info.PictureCount = static_cast<int32_t>(album.AlbumImageCount());
    {
        ViewAlbumDialog dialog(info, history, actions, parent);
        dialog.exec();
    }
    if (!history.SaveHistory())
        ShowWarning(parent, actions,
                    "The album history could not be written to " + history.Path() + ".");
}

// "Rebuild all images" on the Options page, as the profile keeps it.
GenerationOptions ProfileGenerationOptions() {
    GenerationOptions options;
    options.Full = SettingsProfile().FullRegeneration();
    return options;
}

GenerationOutcome RunSession(QWidget* parent, GenerationSession& session, AlbumProject& album,
                             CKesConfig& config, AlbumHistory& history,
                             const AlbumActions& actions) {
    session.Start();
    GenerationProgressDialog dialog(
        session.Progress(), Text(config.OutputFolder), [&session] { return session.HasEnded(); },
        parent);
    dialog.exec();
    GenerationOutcome outcome = session.Join();

    if (outcome.Failed() && !outcome.Cancelled) {
        ShowWarning(parent, actions, outcome.ErrorText());
        return outcome;
    }
    // The album is written without them; the user learns which and why
    // before looking at it or sending it anywhere.
    if (IsFinished(outcome) && outcome.SkippedPhotos > 0)
        ShowWarning(parent, actions, SkippedPhotosNotice(outcome));
    // The album is complete; only the next run's shortcut is lost.
    if (IsFinished(outcome) && !outcome.RecordNotice.empty())
        ShowWarning(parent, actions, outcome.RecordNotice);
    if (IsFinished(outcome)) ShowResult(parent, album, config, history, actions);
    return outcome;
}

} // namespace

GenerationOutcome RunPreparedGeneration(QWidget* parent, AlbumProject& album, CKesConfig& config,
                                        AlbumHistory& history, const AlbumActions& actions) {
    // Scripts lay out the folder and up links with these sizes; the settings
    // dialog chose the template but does not measure its pictures.
    MeasureTemplateIcons(config);
    GenerationSession session(album, config, ProfileGenerationOptions());
    return RunSession(parent, session, album, config, history, actions);
}

GenerationOutcome RunGeneration(QWidget* parent, AlbumProject& album, CKesConfig& config,
                                AlbumHistory& history, const AlbumActions& actions) {
    SavedPageValues values = SavedSettingsValues(config);
    GenerationSession session(album, config, ProfileGenerationOptions());
    Status applied =
        session.ApplySettings(values.General, values.Options, AskCleanQuestion(parent, actions));
    if (!applied) {
        if (!applied.Text().empty()) ShowWarning(parent, actions, applied.Text());
        return SettingsRefused(applied.Text());
    }
    return RunSession(parent, session, album, config, history, actions);
}

} // namespace kestor
