/*
 * Helpers shared by the settings dialog and its pages. They turn mnemonic captions into readable
 * text, tie captions to their controls, and report errors through a prompt the caller supplies,
 * always under one fixed title.
 */
#include "settings/ui/PageControls.h"

#include <QLabel>

namespace kestor {

const char kSettingsMessageTitle[] = "Brackenly Web Album";

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

QString VisibleText(const QString& text) {
    QString visible;
    visible.reserve(text.size());
    // An "&" skips to the next character, which is kept as is. So "&Quality" gives "Quality", "A
    // && B" gives "A & B", and a trailing "&" stays.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        visible += text[i];
    }
    return visible;
}

QLabel* MakeCaption(const QString& text, QWidget* control, QWidget* parent) {
    auto* caption = new QLabel(text, parent);
    caption->setBuddy(control);
    control->setAccessibleName(VisibleText(text));
    return caption;
}

void ShowSettingsError(const MessagePrompt& prompt, QWidget* parent, const QString& text) {
    MessageRequest request;
    request.Icon = QMessageBox::Warning;
    request.Title = QString::fromLatin1(kSettingsMessageTitle);
    request.Text = text;
    request.Buttons = QMessageBox::Ok;
    prompt(parent, request);
}

} // namespace kestor
