/*
 * Edits the label and description of photos in the album list's current folder, one row at a time,
 * stepping with Page Up/Page Down or the arrow buttons. LoadRow fills the controls from the folder
 * and clears their modified flags. SaveRow writes back through the project only the fields the
 * user changed. Step saves and then loads the neighbouring row, and accept saves the row on show.
 * When current_ is -1, editing and stepping are disabled.
 */
#include "shell/PhotoDescriptionDlg.h"

#include "album/AlbumProject.h"
#include "platform/PathText.h"
#include "shell/AlbumListModel.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestor {

PhotoDescriptionDlg::PhotoDescriptionDlg(AlbumListModel& model, int row, QWidget* parent)
    : QDialog(parent), model_(model), current_(row), last_(model.rowCount() - 1) {
    setWindowTitle(tr("Photo Description"));
    // A starting row past the end becomes -1, which leaves the controls empty and disabled.
    if (current_ > last_) current_ = -1;

    picture_ = new QLabel(this);
    picture_->setFixedSize(120, 80);
    picture_->setFrameShape(QFrame::StyledPanel);
    picture_->setAlignment(Qt::AlignCenter);
    fileName_ = new QLabel(this);
    fileName_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileName_->setWordWrap(true);

    auto* labelCaption = new QLabel(tr("Label  (if no label, it will show file name)"), this);
    label_ = new QLineEdit(this);
    labelCaption->setBuddy(label_);
    auto* descriptionCaption = new QLabel(tr("&Description"), this);
    description_ = new QPlainTextEdit(this);
    description_->setTabChangesFocus(true);
    description_->setAccessibleName(tr("Description"));
    descriptionCaption->setBuddy(description_);

    previous_ = new QToolButton(this);
    previous_->setArrowType(Qt::UpArrow);
    previous_->setAccessibleName(tr("Previous photo"));
    previous_->setToolTip(tr("Previous photo (Page Up)"));
    next_ = new QToolButton(this);
    next_->setArrowType(Qt::DownArrow);
    next_->setAccessibleName(tr("Next photo"));
    next_->setToolTip(tr("Next photo (Page Down)"));
    position_ = new QLabel(this);
    connect(previous_, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { Step(+1); });
    new QShortcut(QKeySequence(Qt::Key_PageUp), this, [this] { Step(-1); });
    new QShortcut(QKeySequence(Qt::Key_PageDown), this, [this] { Step(+1); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* top = new QGridLayout;
    top->addWidget(picture_, 0, 0, 2, 1);
    top->addWidget(fileName_, 0, 1, 1, 3);
    auto* stepper = new QHBoxLayout;
    stepper->addWidget(previous_);
    stepper->addWidget(next_);
    stepper->addWidget(position_);
    stepper->addStretch();
    top->addLayout(stepper, 1, 1, 1, 3);
    top->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(labelCaption);
    layout->addWidget(label_);
    layout->addWidget(descriptionCaption);
    layout->addWidget(description_, 1);
    layout->addWidget(buttons);
    resize(440, 360);

    LoadRow(current_);
}

QString PhotoDescriptionDlg::PositionText() const {
    // Shown one-based: current_ 0 with last_ 4 reads "1 of 5".
    return QStringLiteral("%1 of %2").arg(current_ + 1).arg(last_ + 1);
}

void PhotoDescriptionDlg::Step(int change) {
    if (current_ < 0) return;
    const int target = current_ + change;
    // A step past either end does nothing and saves nothing.
    if (target < 0 || target > last_) return;
    SaveRow();
    LoadRow(target);
}

void PhotoDescriptionDlg::accept() {
    SaveRow();
    QDialog::accept();
}

void PhotoDescriptionDlg::LoadRow(int row) {
    current_ = row;
    AlbumFolder* folder = model_.CurrentFolder();
    // The row is checked against the folder's images, since the folder may be missing or shorter
    // than last_ suggests.
    const bool valid = folder && row >= 0 && static_cast<size_t>(row) < folder->Images.size();
    if (valid) {
        const size_t index = static_cast<size_t>(row);
        const AlbumImage& image = folder->Images[index];
        picture_->setPixmap(model_.Thumbnail(row));
        fileName_->setText(QString::fromStdString(FileNameOf(folder->ImagePaths[index])));
        label_->setText(QString::fromStdString(image.ImgLabel));
        // An empty comment is shown empty, never as the list's placeholder.
        description_->setPlainText(QString::fromStdString(image.Comment));
    } else {
        picture_->clear();
        fileName_->clear();
        label_->clear();
        description_->clear();
    }
    // The flags are reset after filling, so SaveRow writes only edits made after this load.
    label_->setModified(false);
    description_->document()->setModified(false);
    UpdateControls();
}

void PhotoDescriptionDlg::SaveRow() {
    AlbumFolder* folder = model_.CurrentFolder();
    if (!folder || current_ < 0 || static_cast<size_t>(current_) >= folder->Images.size()) return;
    const size_t index = static_cast<size_t>(current_);
    AlbumProject& project = model_.Project();
    // Only changed fields reach the project, so paging through rows untouched writes nothing.
    if (label_->isModified()) project.SetLabel(*folder, index, label_->text().toStdString());
    if (description_->document()->isModified())
        project.SetComment(*folder, index, description_->toPlainText().toStdString());
    label_->setModified(false);
    description_->document()->setModified(false);
}

void PhotoDescriptionDlg::UpdateControls() {
    const bool valid = current_ >= 0;
    label_->setEnabled(valid);
    description_->setEnabled(valid);
    // Previous is enabled only above the first row, and Next only below last_.
    previous_->setEnabled(valid && current_ > 0);
    next_->setEnabled(valid && current_ < last_);
    position_->setText(valid ? PositionText() : QString());
}

} // namespace kestor
