/*
 * Builds the album wizard's welcome dialog: the banner artwork on the left, the title and two
 * paragraphs beside it, a separator, then a row with the check box and the buttons. The
 * constructor wires the check box straight to the configuration, so each toggle rewrites
 * ShowWizard at once. MakeButtonRow creates next_ and cancel_ and places showWizard_ in its row,
 * so it must run after the check box exists, and next_ can only take focus after it.
 */
#include "shell/WizardAlbumBegin.h"

#include "engine/KesConfig.h"
#include "shell/WizardPageParts.h"
#include "shell/WizardPicture.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestor {

CWizardAlbumBegin::CWizardAlbumBegin(CKesConfig& config, QWidget* parent)
    : QDialog(parent), config_(config) {
    setWindowTitle(tr("Wizard"));
    picture_ = new WizardPicture(QStringLiteral("wizard-banner"), QSize(164, 300), this);
    showWizard_ = new QCheckBox(tr("&Show wizard when program start"), this);
    // The accessible name leaves out the & that marks the shortcut letter.
    showWizard_->setAccessibleName(tr("Show wizard when program start"));
    // Any non-zero ShowWizard counts as checked.
    showWizard_->setChecked(config_.ShowWizard != 0);
    connect(showWizard_, &QCheckBox::toggled, this,
            [this](bool checked) { config_.ShowWizard = checked ? 1 : 0; });

    auto* words = new QVBoxLayout;
    words->addWidget(WizardTitle(this));
    words->addSpacing(12);
    words->addWidget(WizardText(tr("This wizard will advise and guide you through the three "
                                   "steps to generate the first photo album."),
                                this));
    // The stretch pushes the 'Next' hint down to the foot of the text column.
    words->addStretch(1);
    words->addWidget(WizardText(tr("Click the 'Next' button to proceed"), this));

    auto* page = new QHBoxLayout;
    page->addWidget(picture_, 0, Qt::AlignTop);
    page->addSpacing(16);
    page->addLayout(words, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(page, 1);
    layout->addWidget(WizardSeparator(this));
    layout->addLayout(MakeButtonRow());
    setMinimumWidth(520);
    next_->setFocus();
}

QLayout* CWizardAlbumBegin::MakeButtonRow() {
    next_ = new QPushButton(tr("&Next >"), this);
    next_->setAccessibleName(tr("Next >"));
    // Enter presses Next, which ends the dialog as Accepted.
    next_->setDefault(true);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setAccessibleName(tr("Cancel"));
    connect(next_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(showWizard_);
    row->addStretch(1);
    row->addWidget(next_);
    row->addWidget(cancel_);
    return row;
}

} // namespace kestor
