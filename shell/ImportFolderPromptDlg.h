#pragma once
// "Confirm import photo": asked before a folder replaces the album.

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace kestor {

class ImportFolderPromptDlg : public QDialog {
    Q_OBJECT
public:
    ImportFolderPromptDlg(const QString& folder, QWidget* parent = nullptr);

    // Whether "include sub-folder" is checked (it starts checked).
    bool IncludeSubfolders() const;
    QCheckBox* SubfolderBox() const { return subfolders_; }

private:
    QLineEdit* path_;
    QCheckBox* subfolders_;
};

} // namespace kestor
