// The main window driven as a user would, on the offscreen platform: import,
// browse, add, drop, delete, move and describe photos, and what each command
// offers meanwhile. Every check is on the album project itself, so a view
// that shows the right rows over a wrong project fails too.

#include "shell/MainFrame.h"
#include "album/AlbumHistory.h"
#include "engine/KesConfig.h"
#include "shell/AlbumListFrame.h"
#include "shell/AlbumListModel.h"
#include "shell/AlbumListView.h"
#include "shell/AlbumTreeBar.h"
#include "shell/AlbumTreeModel.h"
#include "shell/FolderTreeView.h"
#include "shell/ImageDragData.h"
#include "shell/PhotoDescriptionDlg.h"
#include "shell/ThumbnailModel.h"
#include "shell/ThumbnailView.h"

#include "tests/support/TestPictures.h"
#include "tests/viewing/ViewingTestSupport.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace kestor;

namespace {

// Labels in album order; the tests compare these with the project itself, not with the list view.
std::vector<std::string> Labels(const AlbumFolder& folder) {
    std::vector<std::string> labels;
    for (const AlbumImage& image : folder.Images)
        labels.push_back(image.ImgLabel);
    return labels;
}

// A main window over a scratch history, answering message boxes from a log.
struct Window {
    // The scratch directory is declared before the history, so it already exists when the
    // history's file path is built from it.
    Window() : history(QDir(scratch.path()).filePath("whistory.dat").toStdString()) {
        // Set before the frame is built, since the frame reads it from the configuration.
        config.ShowWizard = 0; // no modal wizard over the tests
        frame = std::make_unique<MainFrame>(config, history);
        // Every message box the frame raises goes to the prompt log, which answers from its queue
        // and records the request.
        frame->SetMessagePrompt(prompts.Prompt());
        // Shown at a fixed size so the views have a real area for clicks and drops.
        frame->resize(1200, 800);
        frame->show();
    }
    QTemporaryDir scratch;
    CKesConfig config;
    AlbumHistory history;
    viewing_test::PromptLog prompts;
    std::unique_ptr<MainFrame> frame;

    // The project's root folder; the checks below inspect its images directly.
    AlbumFolder& Root() { return frame->Project().RootNode()->Folder(); }
    AlbumListFrame& List() { return *frame->AlbumList(); }
    bool Enabled(AlbumListCommand command) { return List().Action(command)->isEnabled(); }
    // Clears any selection first, then selects whole rows, so only the listed rows remain
    // selected.
    void SelectListRows(std::initializer_list<int> rows) {
        QItemSelectionModel* selection = List().View()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(List().Model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Browses `folder` in the folder tree and waits for every thumbnail.
    bool Browse(const QString& folder, int pictures) {
        // Fails at once if the folder tree cannot select the path. Otherwise it waits up to 20
        // seconds for exactly that many rows, each with a thumbnail.
        if (!frame->FolderTree()->SelectPath(folder)) return false;
        ThumbnailModel* model = frame->ThumbnailsModel();
        return QTest::qWaitFor(
            [&] {
                if (model->rowCount() != pictures) return false;
                for (int row = 0; row < pictures; ++row)
                    if (!model->HasThumbnail(row)) return false;
                return true;
            },
            20000);
    }
};

// Names with a slash create sub-folders; names starting with "broken" get text instead of a
// picture; all others become 160 x 120 pictures.
QString MakeFolder(const QTemporaryDir& dir, const QString& name, const QStringList& files) {
    const QString folder = QDir(dir.path()).filePath(name);
    QDir().mkpath(folder);
    for (const QString& file : files) {
        const QString path = QDir(folder).filePath(file);
        QDir().mkpath(QFileInfo(path).path());
        if (file.startsWith("broken")) {
            viewing_test::WriteBytes(path, "not a picture");
            continue;
        }
        WriteTestPicture(path.toStdString(), 160, 120);
    }
    return folder;
}

} // namespace

class MainFrameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(StartImaging()); }
    void ImportBuildsTheAlbumTreeAndListsTheRootsPhotos();
    void ImportWithoutSubfoldersKeepsTheTreeHiddenAndDeleteOff();
    void AddAndDropAppendTheBrowsedPicturesInListOrder();
    void ANewFolderStopsTheOldLoadAndShowsOnlyItsOwnRows();
    void DeleteAndMoveChangeTheProjectExactly();
    void RemoveAllAsksFirstAndLeavesTheEmptyAlbum();
    void DescriptionDialogSavesWhatWasEditedAndNothingElse();
    void PageCommandsAndHistoryFollowTheirState();
    void SavedAlbumLoadsBackAndABrokenOneSaysWhy();

private:
    QTemporaryDir disk_;
};

void MainFrameTest::ImportBuildsTheAlbumTreeAndListsTheRootsPhotos() {
    // Trip holds two photos at its root, one in Day1 and none in Empty.
    const QString trip = MakeFolder(disk_, "Trip", {"b.jpg", "a.JPG", "Day1/c.jpg", "Empty/x.txt"});
    Window w;
    // With sub-folders included, Day1 becomes a child item and Empty gets none.
    w.frame->ImportWithoutConfirmation(trip + "/", true);
    AlbumTreeModel* tree = w.frame->AlbumTree()->Model();
    QCOMPARE(tree->rowCount(), 1);
    const QModelIndex root = tree->RootIndex();
    QCOMPARE(root.data().toString(), QString("Trip"));
    QCOMPARE(tree->rowCount(root), 1); // "Empty" holds no photo: no item
    QCOMPARE(tree->index(0, 0, root).data().toString(), QString("Day1"));
    QVERIFY(w.frame->AlbumTree()->isVisibleTo(w.frame.get()));
    // The album has a sub-folder, so it counts as present; this is what enables Delete with
    // nothing selected.
    QVERIFY(w.List().AlbumPresent());

    // The root is selected once the window has repainted, and shown.
    QTRY_COMPARE(w.List().Model()->rowCount(), 2);
    QCOMPARE(w.List().Model()->CurrentFolder(), &w.Root());
    // a.JPG comes before b.jpg although b.jpg was written first, and the label is the file name
    // without its extension.
    QCOMPARE(w.List().Model()->index(0, AlbumListModel::LabelColumn).data().toString(),
             QString("a"));
    // An empty comment is shown as this invitation text.
    QCOMPARE(w.List().Model()->index(0, AlbumListModel::CommentColumn).data().toString(),
             QString("<double click me to add comment>"));
    QVERIFY(w.Enabled(AlbumListCommand::Delete)); // the album has folders
    QVERIFY(w.Enabled(AlbumListCommand::GenerateAlbum));
    // Its thumbnails are made in the background.
    QTRY_VERIFY(!w.List().Model()->Thumbnail(1).isNull());

    // Making Day1 current in the album tree switches the list to that folder's single photo, with
    // its full path in the file name column.
    w.frame->AlbumTree()->Tree()->setCurrentIndex(tree->index(0, 0, root));
    QCOMPARE(w.List().Model()->rowCount(), 1);
    QCOMPARE(w.List().Model()->index(0, AlbumListModel::FileNameColumn).data().toString(),
             trip + "/Day1/c.jpg");
}

void MainFrameTest::ImportWithoutSubfoldersKeepsTheTreeHiddenAndDeleteOff() {
    const QString flat = MakeFolder(disk_, "Flat", {"a.jpg", "b.jpg", "Sub/c.jpg"});
    Window w;
    // Without sub-folders, Sub/c.jpg is left out and the album tree stays hidden.
    w.frame->ImportWithoutConfirmation(flat, false);
    QTRY_COMPARE(w.List().Model()->rowCount(), 2);
    QVERIFY(!w.frame->AlbumTree()->isVisibleTo(w.frame.get()));
    // A flat import does not count as a present album, so unlike the previous import, Delete needs
    // a selected row.
    QVERIFY(!w.List().AlbumPresent());
    QVERIFY(!w.Enabled(AlbumListCommand::Delete));
    w.SelectListRows({0});
    QVERIFY(w.Enabled(AlbumListCommand::Delete));
    QVERIFY(!w.Enabled(AlbumListCommand::MoveUp));
    QVERIFY(w.Enabled(AlbumListCommand::MoveDown));
}

void MainFrameTest::AddAndDropAppendTheBrowsedPicturesInListOrder() {
    const QString browsed = MakeFolder(disk_, "Browsed", {"a.jpg", "b.jpg", "c.jpg"});
    Window w;
    // Waiting for the empty album to appear gives Add a current folder to add to.
    QTRY_VERIFY(w.List().Model()->CurrentFolder() != nullptr); // the empty album is on show
    QVERIFY(w.Browse(browsed, 3));
    ThumbnailView* thumbnails = w.frame->Thumbnails();
    // Nothing is selected in the browser yet, so Add is off.
    QVERIFY(!thumbnails->AddAction()->isEnabled());

    // Picked last to first: still added in list order.
    QItemSelectionModel* selection = thumbnails->selectionModel();
    selection->select(w.frame->ThumbnailsModel()->index(2), QItemSelectionModel::Select);
    selection->select(w.frame->ThumbnailsModel()->index(0), QItemSelectionModel::Select);
    QVERIFY(thumbnails->AddAction()->isEnabled());
    thumbnails->AddAction()->trigger();
    const std::string dir = browsed.toStdString() + "/";
    // Both the path list and the photo count are checked, so the two records of the folder must
    // agree.
    QCOMPARE(w.Root().ImagePaths, (std::vector<std::string>{dir + "a.jpg", dir + "c.jpg"}));
    QCOMPARE(w.frame->Project().AlbumImageCount(), size_t(2));
    QVERIFY(!w.List().Model()->Thumbnail(1).isNull()); // the browser's thumbnail came along

    // A drop carries indices into the browsed folder.
    QMimeData data;
    // Indices 1 and 2 are b.jpg and c.jpg of the browsed folder; they are appended after a and c.
    data.setData(kImageIndicesMimeType, EncodeImageIndices({1, 2}));
    QWidget* target = w.List().View()->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    // Without modifiers the enter event settles on Move; with Ctrl held, the drop becomes Copy.
    // Either way the pictures are appended.
    QCOMPARE(enter.dropAction(), Qt::MoveAction);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::ControlModifier);
    QCoreApplication::sendEvent(target, &drop);
    QCOMPARE(drop.dropAction(), Qt::CopyAction); // Ctrl held
    QCOMPARE(Labels(w.Root()), (std::vector<std::string>{"a", "c", "b", "c"}));

    // Data of another kind is refused.
    QMimeData text;
    text.setText("b.jpg");
    QDragEnterEvent stranger(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &stranger);
    QVERIFY(!stranger.isAccepted());

    // Ctrl+A then Add takes the whole folder.
    thumbnails->setFocus();
    thumbnails->SelectAllAction()->trigger();
    thumbnails->AddAction()->trigger();
    // Four photos already in the album plus the three in the browsed folder.
    QCOMPARE(w.Root().Images.size(), size_t(7));
    QCOMPARE(w.List().Model()->rowCount(), 7);
}

void MainFrameTest::ANewFolderStopsTheOldLoadAndShowsOnlyItsOwnRows() {
    QStringList many;
    // Forty pictures make the first load long enough to still be running when the second folder is
    // chosen.
    for (int i = 0; i < 40; ++i)
        many << QString("old%1.jpg").arg(i, 2, 10, QChar('0'));
    const QString old = MakeFolder(disk_, "Many", many);
    const QString fresh = MakeFolder(disk_, "Fresh", {"new1.jpg", "broken.jpg"});
    Window w;
    QVERIFY(w.frame->FolderTree()->SelectPath(old));
    QTest::qWait(20); // the old load is under way
    QVERIFY(w.Browse(fresh, 2));
    ThumbnailModel* model = w.frame->ThumbnailsModel();
    // Give stale events of the old folder every chance to arrive.
    QTest::qWait(300);
    QCOMPARE(model->rowCount(), 2);
    // The rows are in name order, so broken.jpg comes first.
    QCOMPARE(model->index(0).data().toString(), QString("broken.jpg"));
    QCOMPARE(model->index(1).data().toString(), QString("new1.jpg"));
    // The broken picture shows the placeholder, the good one its own pixels.
    QCOMPARE(model->Thumbnail(0).toImage(), model->PlaceholderPixmap().toImage());
    const QColor middle = model->Thumbnail(1).toImage().pixelColor(60, 40);
    // The sampled pixel must be within 4 of red 40 and of blue 200.
    QVERIFY(qAbs(middle.red() - 40) < 4 && qAbs(middle.blue() - 200) < 4);
}

void MainFrameTest::DeleteAndMoveChangeTheProjectExactly() {
    const QString folder = MakeFolder(disk_, "Edit", {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    Window w;
    w.frame->ImportWithoutConfirmation(folder, false);
    QTRY_COMPARE(w.List().Model()->rowCount(), 4);

    // Rows 1 and 3 are b and d.
    w.SelectListRows({1, 3});
    QVERIFY(!w.Enabled(AlbumListCommand::MoveUp)); // two rows selected
    QVERIFY(!w.Enabled(AlbumListCommand::MoveDown));
    w.List().Action(AlbumListCommand::Delete)->trigger();
    QCOMPARE(Labels(w.Root()), (std::vector<std::string>{"a", "c"}));
    QCOMPARE(w.Root().ImagePaths.size(), size_t(2));
    QCOMPARE(w.frame->Project().AlbumImageCount(), size_t(2));

    w.SelectListRows({0});
    w.List().Action(AlbumListCommand::MoveDown)->trigger();
    QCOMPARE(Labels(w.Root()), (std::vector<std::string>{"c", "a"}));
    // The selection follows the moved photo to its new row, which is why Move Down turns off and
    // Move Up turns on.
    QCOMPARE(w.List().View()->SelectedRows(), std::vector<size_t>{1}); // moved with the photo
    QVERIFY(!w.Enabled(AlbumListCommand::MoveDown));
    QVERIFY(w.Enabled(AlbumListCommand::MoveUp));
    w.List().Action(AlbumListCommand::MoveUp)->trigger();
    QCOMPARE(Labels(w.Root()), (std::vector<std::string>{"a", "c"}));

    // The Delete key does what the button does.
    w.SelectListRows({0});
    // With a selection, the key deletes at once; the empty request log shows no question was
    // asked.
    QTest::keyClick(w.List().View(), Qt::Key_Delete);
    QCOMPARE(Labels(w.Root()), std::vector<std::string>{"c"});
    QVERIFY(w.prompts.Requests.empty());
}

void MainFrameTest::RemoveAllAsksFirstAndLeavesTheEmptyAlbum() {
    const QString folder = MakeFolder(disk_, "All", {"a.jpg", "b.jpg"});
    Window w;
    w.frame->ImportWithoutConfirmation(folder, false);
    QTRY_COMPARE(w.List().Model()->rowCount(), 2);
    w.List().View()->clearSelection();
    // The first Delete gets Cancel and the second gets Ok.
    w.prompts.Answers = {QMessageBox::Cancel, QMessageBox::Ok};
    w.List().Delete(); // Delete with nothing selected (enabled or not: the key works too)
    QCOMPARE(w.prompts.Requests.size(), size_t(1));
    QCOMPARE(w.prompts.Requests[0].Text, QString("Do you want to remove all photos ?"));
    QCOMPARE(w.prompts.Requests[0].Title, QString("Brackenly Web Album"));
    QCOMPARE(w.prompts.Requests[0].Icon, QMessageBox::Question);
    // Cancel leaves both photos in place.
    QCOMPARE(w.frame->Project().AlbumImageCount(), size_t(2));

    w.List().Delete();
    QCOMPARE(w.frame->Project().AlbumImageCount(), size_t(0));
    // After removing all photos, the root carries this name again.
    QCOMPARE(w.frame->Project().RootNode()->Text(), std::string("my album"));
    QTRY_COMPARE(w.List().Model()->CurrentFolder(), &w.Root());
    QVERIFY(!w.Enabled(AlbumListCommand::GenerateAlbum));
    // With no photos, both the list's Generate and the main window's Generate are off.
    QVERIFY(!w.frame->Action(MainCommand::GenerateAlbum)->isEnabled());

    w.List().Delete(); // an empty album: nothing to ask
    // The request count is still two: an empty album raises no third question.
    QCOMPARE(w.prompts.Requests.size(), size_t(2));
}

void MainFrameTest::DescriptionDialogSavesWhatWasEditedAndNothingElse() {
    const QString folder = MakeFolder(disk_, "Describe", {"a.jpg", "b.jpg", "c.jpg"});
    Window w;
    w.frame->ImportWithoutConfirmation(folder, false);
    QTRY_COMPARE(w.List().Model()->rowCount(), 3);
    // Row 2 gets a comment before the dialog opens, so loading an existing comment can be checked.
    w.frame->Project().SetComment(w.Root(), 2, "old");
    AlbumListModel& model = *w.List().Model();
    {
        PhotoDescriptionDlg dialog(model, 0);
        QCOMPARE(dialog.PositionText(), QString("1 of 3"));
        QVERIFY(dialog.DescriptionEdit()->toPlainText().isEmpty()); // not the placeholder
        dialog.Step(-1);                                            // before the first: nothing
        QCOMPARE(dialog.CurrentRow(), 0);
        QTest::keyClicks(dialog.LabelEdit(), "!");
        // Only the label was edited, so only the label of row 0 is stored.
        dialog.Step(+1); // saves row 0's label only
        QCOMPARE(dialog.CurrentRow(), 1);
        QCOMPARE(dialog.LabelEdit()->text(), QString("b"));
        dialog.Step(+1);
        QCOMPARE(dialog.DescriptionEdit()->toPlainText(), QString("old"));
        dialog.DescriptionEdit()->clear();
        // The document is marked modified so the emptied text counts as an edit. Stepping past the
        // end still saves nothing, and the empty comment is stored only at accept.
        dialog.DescriptionEdit()->document()->setModified(true);
        dialog.Step(+1); // past the last: nothing, nothing saved
        QCOMPARE(w.Root().Images[2].Comment, std::string("old"));
        dialog.accept();
    }
    QCOMPARE(Labels(w.Root()), (std::vector<std::string>{"a!", "b", "c"}));
    QCOMPARE(w.Root().Images[0].Comment, std::string());
    QCOMPARE(w.Root().Images[2].Comment, std::string()); // emptied comments are stored empty
    QCOMPARE(model.index(0, AlbumListModel::LabelColumn).data().toString(), QString("a!"));

    {
        // Escape keeps what stepping saved and drops the photo on show.
        PhotoDescriptionDlg dialog(model, 1);
        QTest::keyClicks(dialog.LabelEdit(), "1");
        // Stepping back stores "1" on row 1; the "2" typed on row 0 is then lost to reject.
        dialog.Step(-1);
        QTest::keyClicks(dialog.LabelEdit(), "2");
        dialog.reject();
    }
    QCOMPARE(Labels(w.Root()), (std::vector<std::string>{"a!", "b1", "c"}));

    {
        // Without a selected photo the dialog edits nothing.
        PhotoDescriptionDlg dialog(model, -1);
        QVERIFY(!dialog.LabelEdit()->isEnabled());
        QVERIFY(!dialog.NextButton()->isEnabled());
        dialog.accept();
    }
    QCOMPARE(Labels(w.Root()), (std::vector<std::string>{"a!", "b1", "c"}));
}

void MainFrameTest::PageCommandsAndHistoryFollowTheirState() {
    Window w;
    auto enabled = [&](MainCommand command) { return w.frame->Action(command)->isEnabled(); };
    QCOMPARE(w.frame->ActivePage(), kFolderPage);
    QVERIFY(!enabled(MainCommand::ShowFolderTab));
    QVERIFY(enabled(MainCommand::ShowImageTab));
    QVERIFY(!enabled(MainCommand::ImageInfoBar));
    QVERIFY(enabled(MainCommand::ImportFolder));
    QVERIFY(!enabled(MainCommand::AlbumHistory));

    w.frame->Action(MainCommand::ShowImageTab)->trigger();
    QCOMPARE(w.frame->ActivePage(), kImagePage);
    QVERIFY(enabled(MainCommand::ShowFolderTab));
    QVERIFY(!enabled(MainCommand::ShowImageTab));
    QVERIFY(enabled(MainCommand::ImageInfoBar));
    QVERIFY(!enabled(MainCommand::ImportFolder));
    const bool shown = w.frame->Action(MainCommand::ImageInfoBar)->isChecked();
    w.frame->Action(MainCommand::ImageInfoBar)->trigger();
    QCOMPARE(w.frame->Action(MainCommand::ImageInfoBar)->isChecked(), !shown);

    // UpdateActions is called after the history changes, so the history action is re-evaluated
    // with one record.
    w.history.AddOrReplace(AlbumHistory::MakeRecord("Trip", "/tmp/trip/", 3, 0));
    w.frame->UpdateActions();
    QVERIFY(enabled(MainCommand::AlbumHistory));
}

void MainFrameTest::SavedAlbumLoadsBackAndABrokenOneSaysWhy() {
    const QString folder = MakeFolder(disk_, "Saved", {"a.jpg", "b.jpg", "Sub/c.jpg"});
    const QString project = QDir(disk_.path()).filePath("trip.kpj");
    {
        Window w;
        w.frame->ImportWithoutConfirmation(folder, true);
        w.frame->Project().SetComment(w.Root(), 1, "harbour");
        // The first window is destroyed before loading, so the load starts from a fresh window and
        // a fresh empty album.
        QVERIFY(w.frame->SaveAlbum(project));
    }
    Window w;
    QVERIFY(w.frame->LoadAlbum(project));
    // The root holds a and b; c comes back in the Sub folder, which is why the tree is visible.
    QCOMPARE(Labels(w.Root()), (std::vector<std::string>{"a", "b"}));
    QCOMPARE(w.Root().Images[1].Comment, std::string("harbour"));
    QVERIFY(w.frame->AlbumTree()->isVisibleTo(w.frame.get())); // the sub-folder came back
    QVERIFY(w.List().AlbumPresent());
    QVERIFY(w.prompts.Requests.empty());

    const QString broken = QDir(disk_.path()).filePath("broken.kpj");
    // The elements are left unclosed, so reading stops at a parse error.
    viewing_test::WriteBytes(broken, "<kestor><kestorroot><folder name=\"x\">");
    QVERIFY(!w.frame->LoadAlbum(broken));
    QCOMPARE(w.prompts.Requests.size(), size_t(1));
    // The message must name the file and mention a line; the check prints the message if it fails.
    QVERIFY2(w.prompts.Requests[0].Text.contains("broken.kpj") &&
                 w.prompts.Requests[0].Text.contains("line"),
             qPrintable(w.prompts.Requests[0].Text));
    // A failed load leaves the empty album, not the one loaded before it.
    QCOMPARE(w.frame->Project().AlbumImageCount(), size_t(0)); // the empty album is left
}

QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
