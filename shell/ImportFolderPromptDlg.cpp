/*
 * Builds the modal question asked before a folder's photos are imported. It shows a question icon,
 * the text, the folder path in a read-only line edit and a sub-folder check box that starts
 * checked. The caller runs exec() and, once it is accepted, reads IncludeSubfolders(); the dialog
 * itself imports nothing.
 */
#include "shell/ImportFolderPromptDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace kestor {

ImportFolderPromptDlg::ImportFolderPromptDlg(const QString& folder, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Confirm import photo"));
    auto* icon = new QLabel(this);
    // The icon is sized by the style's message-box metric, so it matches the standard message
    // boxes.
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(size, size));
    auto* text = new QLabel(tr("The photos in Current selected folder or its sub folder will be "
                               "imported,\nDo you want to continue?"),
                            this);
    path_ = new QLineEdit(folder, this);
    path_->setReadOnly(true);
    path_->setAccessibleName(tr("Folder"));
    path_->setMinimumWidth(360);
    subfolders_ = new QCheckBox(tr("include sub-folder"), this);
    subfolders_->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    // The icon spans rows 0 and 1 beside the text and the path, the check box sits under them in
    // column 1, and the buttons run across both columns.
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(text, 0, 1);
    layout->addWidget(path_, 1, 1);
    layout->addWidget(subfolders_, 2, 1);
    layout->addWidget(buttons, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    // Focus starts on OK, so Enter confirms the import.
    buttons->button(QDialogButtonBox::Ok)->setFocus();
}

bool ImportFolderPromptDlg::IncludeSubfolders() const {
    return subfolders_->isChecked();
}

} // namespace kestor
