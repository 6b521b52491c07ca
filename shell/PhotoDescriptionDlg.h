#pragma once
// "Photo Description": the label and description of the album list's photos,
// one photo at a time, stepping through the folder. Edits of a photo are kept
// when the user steps to another one or presses OK; closing the dialog any
// other way drops the edits of the photo on show.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
struct AlbumFolder;

namespace kestor {

class AlbumListModel;
class AlbumProject;

class PhotoDescriptionDlg : public QDialog {
    Q_OBJECT
public:
    // `row`: the photo to start with; -1 when none is selected (the dialog
    // then edits nothing).
    PhotoDescriptionDlg(AlbumListModel& model, int row, QWidget* parent = nullptr);

    int CurrentRow() const { return current_; }
    QString PositionText() const;
    QLineEdit* LabelEdit() const { return label_; }
    QPlainTextEdit* DescriptionEdit() const { return description_; }
    QToolButton* PreviousButton() const { return previous_; }
    QToolButton* NextButton() const { return next_; }

    // Moves by `change` photos (the up-down control); nothing happens at the
    // ends of the folder.
    void Step(int change);

    void accept() override;

private:
    void LoadRow(int row);
    void SaveRow();
    void UpdateControls();

    AlbumListModel& model_;
    int current_;
    int last_;
    QLabel* picture_;
    QLabel* fileName_;
    QLineEdit* label_;
    QPlainTextEdit* description_;
    QToolButton* previous_;
    QToolButton* next_;
    QLabel* position_;
};

} // namespace kestor
