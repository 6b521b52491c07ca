#pragma once
// The lower pane: the album list under its own toolbar ("FullScreen", "Down",
// "Up", "Delete", "Album"). It runs the list's commands on the album project
// and tells the main window what reaches beyond the list.

#include "shell/CommandRules.h"
#include "widgets/MessagePrompt.h"

#include <QMainWindow>

#include <string>
#include <vector>

class QAction;
class QToolBar;
struct AlbumFolder;

namespace kestor {

class AlbumListModel;
class AlbumListView;
class AlbumProject;

class AlbumListFrame : public QMainWindow {
    Q_OBJECT
public:
    AlbumListFrame(AlbumProject& project, QWidget* parent = nullptr);

    AlbumListModel* Model() const { return model_; }
    AlbumListView* View() const { return view_; }
    QToolBar* ToolBar() const { return toolBar_; }
    QAction* Action(AlbumListCommand command) const;

    // Set after every import or load: whether the album root has sub-folders.
    void SetAlbumPresent(bool present);
    bool AlbumPresent() const { return albumPresent_; }
    void SetGenerating(bool generating);

    AlbumListState CommandState() const;
    // The source paths of the rows, in list order (the slide show's entries).
    std::vector<std::string> RowPaths() const;

    void SetPrompt(MessagePrompt prompt) { prompt_ = std::move(prompt); }

public Q_SLOTS:
    void ShowFolder(AlbumFolder* folder);
    void UpdateActions();
    void MoveUp();
    void MoveDown();
    void Delete();
    void Describe();

Q_SIGNALS:
    void FullScreenRequested();
    void GenerateRequested();
    // Delete with nothing selected, confirmed: the album is to be emptied.
    void RemoveAllConfirmed();
    void ImagesDropped(const std::vector<size_t>& browserRows);

private:
    void Move(int change);
    QAction* AddCommand(AlbumListCommand command, const QString& icon, const QString& text,
                        const QString& tip);

    AlbumProject& project_;
    AlbumListModel* model_;
    AlbumListView* view_;
    QToolBar* toolBar_;
    std::vector<std::pair<AlbumListCommand, QAction*>> actions_;
    bool albumPresent_ = false;
    bool generating_ = false;
    MessagePrompt prompt_ = ModalMessagePrompt();
};

} // namespace kestor
