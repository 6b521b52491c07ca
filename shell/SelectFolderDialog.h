#pragma once
// The folder chooser: a small folder browser whose answer is a folder. The
// user walks the folders (seeing the pictures in each when a file type is
// given) or types a path, and presses "Select". The path then goes through
// the chooser's rules (platform/FolderChoice.h): doubled separators are
// refused, a missing folder may be created, and the dialog stays open
// whenever the path cannot be taken, so the user can correct it.

#include "widgets/MessagePrompt.h"

#include <QDialog>
#include <QStringList>

#include <utility>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QToolButton;

namespace kestor {

// A named set of file name patterns; no pattern lists every file.
struct FolderFileType {
    QString Name;
    QStringList Patterns;
};

class CSelectFolderDialog : public QDialog {
    Q_OBJECT
public:
    // `showFiles` false lists folders only; true lists the files matching
    // `fileType` beside them. The dialog opens in `initialFolder`, or in the
    // home folder when that is empty or gone.
    CSelectFolderDialog(bool showFiles, const QString& initialFolder,
                        const FolderFileType& fileType, QWidget* parent = nullptr);

    void SetMessagePrompt(MessagePrompt prompt) { prompt_ = std::move(prompt); }

    // After "Select": the chosen folder, ending with "/".
    QString ChosenFolder() const { return chosen_; }
    // "including sub-folder", checked whenever the dialog opens.
    bool IncludeSubfolders() const;

    // The folder listed. Showing another one puts its path in the path edit.
    QString CurrentFolder() const { return current_; }
    void ShowFolder(const QString& folder);

    QListView* FolderList() const { return list_; }
    QLineEdit* PathEdit() const { return path_; }
    QCheckBox* SubfolderBox() const { return subfolders_; }
    QComboBox* FileTypeBox() const { return fileType_; }
    QPushButton* SelectButton() const { return select_; }
    QPushButton* CancelButton() const { return cancel_; }

    // "Select": applies the rules to the path edit's text; closes only when
    // a folder was chosen.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls(bool showFiles, const FolderFileType& fileType);
    void BuildLayout();
    void FillLookIn();
    void OnActivated(const QModelIndex& index);
    bool ConfirmCreation(const QString& path);
    void Tell(QMessageBox::Icon icon, const QString& text);

    QFileSystemModel* model_;
    QComboBox* lookIn_;
    QToolButton* up_;
    QListView* list_;
    QLineEdit* path_;
    QCheckBox* subfolders_;
    QComboBox* fileType_;
    QPushButton* select_;
    QPushButton* cancel_;
    QString current_;
    QString chosen_;
    MessagePrompt prompt_;
};

} // namespace kestor
