#include "GenerateAlbum.h"

#include "GenerationProgressDialog.h"

#include "generation/GenerationSession.h"

#include <QMessageBox>
#include <QString>

namespace {

const char kTitle[] = "Brackenly Web Album";

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

void ShowWarning(QWidget* parent, const std::string& text) {
    QMessageBox::warning(parent, kTitle, Text(text));
}

CleanQuestion AskCleanQuestion(QWidget* parent) {
    return [parent](const std::string& question) {
        auto answer = QMessageBox::question(
            parent, kTitle, Text(question),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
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
    outcome.Result = -1;
    outcome.ErrorText = message;
    return outcome;
}

// Until the View Album dialog takes its place: where the album starts.
void ShowAlbumWritten(QWidget* parent, const CKesConfig& config, const GenerationOutcome& outcome) {
    QString text =
        QObject::tr("The web album is ready:\n%1").arg(Text(config.OutputFolder + "index.htm"));
    if (outcome.SkippedPhotos > 0)
        text += QObject::tr("\n\n%1 photo(s) could not be read and were left out.")
                    .arg(outcome.SkippedPhotos);
    QMessageBox::information(parent, kTitle, text);
}

} // namespace

GenerationOutcome RunGeneration(QWidget* parent, AlbumProject& album, CKesConfig& config,
                                AlbumHistory& history) {
    SavedPageValues values = SavedSettingsValues(config);
    GenerationSession session(album, config);
    std::string message;
    if (session.ApplySettings(values.General, values.Options, AskCleanQuestion(parent), message) !=
        0) {
        if (!message.empty()) ShowWarning(parent, message);
        return SettingsRefused(message);
    }

    session.Start();
    GenerationProgressDialog dialog(
        session.Progress(), Text(config.OutputFolder), [&session] { return session.HasEnded(); },
        parent);
    dialog.exec();
    GenerationOutcome outcome = session.Join();

    if (outcome.Result != 0 && !outcome.Cancelled) {
        ShowWarning(parent, outcome.ErrorText);
        return outcome;
    }
    if (!IsFinished(outcome)) return outcome;
    if (!session.RecordInHistory(history))
        ShowWarning(parent, "The album history could not be written to " + history.Path() + ".");
    ShowAlbumWritten(parent, config, outcome);
    return outcome;
}
