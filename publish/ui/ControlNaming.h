#pragma once
// Accessible names that match what a control shows, so a screen reader (and a
// test that finds controls by name) reads the same words the user sees.

#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

namespace kestor {

// The text without its mnemonic markers ("&&" stays a single "&").
QString WithoutMnemonic(const QString& text);

// Ties a field to its label: the label's mnemonic moves the focus to the field,
// and the field is named after the label's text without the closing colon.
void LabelField(QLabel* label, QWidget* field);

// Names a button or check box after its own text.
void NameAfterText(QAbstractButton* button);

} // namespace kestor
