/*
 * Builds the wizard's second page: the title, then a grid with the 'imported' icon beside one line
 * and the 'generate' icon spanning two rows beside the Next and Back hints, then a separator and
 * the button row. Each button ends the dialog through done() with its Result value, so exec()
 * returns 0, 1 or 2. Escape and the close box give QDialog::Rejected, which is 0 and so equals
 * Cancel. MakeButtonRow creates next_, so the focus call must follow it.
 */
#include "shell/WizardAlbumGenerate.h"

#include "shell/WizardPageParts.h"
#include "shell/WizardPicture.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestor {

namespace {

constexpr QSize kIconSize(32, 32);

} // namespace

CWizardAlbumGenerate::CWizardAlbumGenerate(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Wizard"));

    auto* steps = new QGridLayout;
    steps->setHorizontalSpacing(12);
    steps->setVerticalSpacing(10);
    steps->addWidget(new WizardPicture(QStringLiteral("wizard-imported"), kIconSize, this), 0, 0,
                     Qt::AlignTop);
    steps->addWidget(WizardText(tr("Photos have been imported successfully."), this), 0, 1);
    // Row 1, column 0, spanning two rows and one column, so one icon stands beside both hints.
    steps->addWidget(new WizardPicture(QStringLiteral("wizard-generate"), kIconSize, this), 1, 0, 2,
                     1, Qt::AlignTop);
    steps->addWidget(WizardText(tr("Click the 'Next' button to continue ..."), this), 1, 1);
    steps->addWidget(WizardText(tr("Click the 'Back' button to import from other folder"), this), 2,
                     1);
    // Only the text column grows with the dialog; the icons keep their 32 pixels.
    steps->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WizardTitle(this));
    layout->addSpacing(16);
    layout->addLayout(steps);
    // Keeps the separator and buttons at the bottom when the dialog is taller than its content.
    layout->addStretch(1);
    layout->addWidget(WizardSeparator(this));
    layout->addLayout(MakeButtonRow());
    setMinimumSize(520, 260);
    next_->setFocus();
}

QLayout* CWizardAlbumGenerate::MakeButtonRow() {
    back_ = new QPushButton(tr("< &Back"), this);
    back_->setAccessibleName(tr("< Back"));
    next_ = new QPushButton(tr("&Next >"), this);
    next_->setAccessibleName(tr("Next >"));
    next_->setDefault(true);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setAccessibleName(tr("Cancel"));
    connect(back_, &QPushButton::clicked, this, [this] { done(Back); });
    connect(next_, &QPushButton::clicked, this, [this] { done(Next); });
    connect(cancel_, &QPushButton::clicked, this, [this] { done(Cancel); });

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(back_);
    row->addWidget(next_);
    row->addWidget(cancel_);
    return row;
}

} // namespace kestor
