/*
 * Derives accessible names from the text that controls show, with mnemonic markers removed, for
 * fields with their labels and for buttons.
 */
#include "publish/ui/ControlNaming.h"

#include <QAbstractButton>
#include <QLabel>

namespace kestor {

QString WithoutMnemonic(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "&" is skipped and the next character kept, so "Sa&ve" gives "Save", "&&" gives "&",
        // and a final lone "&" stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

void LabelField(QLabel* label, QWidget* field) {
    label->setBuddy(field);
    QString name = WithoutMnemonic(label->text());
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    field->setAccessibleName(name.trimmed());
    label->setAccessibleName(WithoutMnemonic(label->text()));
}

void NameAfterText(QAbstractButton* button) {
    button->setAccessibleName(WithoutMnemonic(button->text()));
}

} // namespace kestor
