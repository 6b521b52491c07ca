#pragma once

class QFrame;
class QLabel;
class QString;
class QWidget;

namespace kestor {

// The pieces both wizard pages are made of, so the two pages look alike.

// The heading "Welcome to Brackenly web album wizard" in its bold face.
QLabel* WizardTitle(QWidget* parent);

// A paragraph that wraps to the page's width.
QLabel* WizardText(const QString& text, QWidget* parent);

// The sunken line above the page's buttons.
QFrame* WizardSeparator(QWidget* parent);

} // namespace kestor
