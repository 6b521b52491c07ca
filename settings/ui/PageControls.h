#pragma once
// What the Album Setting dialog and its pages share: captions that name their
// control for the keyboard and for screen readers, the texts' conversion, and
// the message boxes with the program's title.

#include "widgets/MessagePrompt.h"

#include <QString>

#include <string>

class QLabel;
class QWidget;

namespace kestor {

extern const char kSettingsMessageTitle[];

QString FromUtf8(const std::string& text);

// The text as the user reads it: mnemonic markers ("&") removed, "&&" kept as "&".
QString VisibleText(const QString& text);

// A caption for `control`: its mnemonic moves the focus there, and the control
// takes the caption's visible text as its accessible name.
QLabel* MakeCaption(const QString& text, QWidget* control, QWidget* parent);

// Shows `text` with OK only (an error the user can do nothing about here).
void ShowSettingsError(const MessagePrompt& prompt, QWidget* parent, const QString& text);

} // namespace kestor
