/*
 * Makes the labels and the line that the wizard pages share; the title is an ordinary wrapped
 * WizardText label with a bold 14-pixel heading font set on it.
 */
#include "shell/WizardPageParts.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

namespace kestor {

QLabel* WizardTitle(QWidget* parent) {
    auto* title = WizardText(
        QCoreApplication::translate("Wizard", "Welcome to Brackenly web album wizard"), parent);
    // Arial where it is installed, else the desktop's proportional sans-serif.
    QFont heading(QStringLiteral("Arial"));
    heading.setStyleHint(QFont::SansSerif);
    heading.setPixelSize(14);
    heading.setBold(true);
    title->setFont(heading);
    return title;
}

QLabel* WizardText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Screen readers are given the paragraph's own text.
    label->setAccessibleName(text);
    return label;
}

QFrame* WizardSeparator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace kestor
