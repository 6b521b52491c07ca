// The "Album history" dialog over a real history and real album folders:
// the rows newest first with their texts and colours, the column widths, the
// commands on a selection (or the message without one), delete, the question
// when an album's page is gone, and mailing a real archive.

#include "album/ui/AlbumHistoryDialog.h"
#include "album/ui/AlbumHistoryModel.h"

#include "tests/support/AlbumActionsRecorder.h"
#include "tests/support/MailClientStub.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

using namespace kestor;

namespace {

// The caption of every message box these tests expect; recorder_.Shown() gives each prompt as
// caption and text joined by a vertical bar.
const char kTitle[] = "Brackenly Web Album";

// Noon keeps the timestamp well inside its local date; QDate(2024, 2, 29) becomes the seconds
// since the epoch of 12:00 local time that day.
int64_t LocalNoon(const QDate& date) {
    return QDateTime(date, QTime(12, 0)).toSecsSinceEpoch();
}

} // namespace

// Qt Test runs init before each test slot, so every slot starts with a new AlbumHistory object and
// a new recorder holding the same three albums. work_ and the album folders live as long as the
// test object.
class AlbumHistoryDialogTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir work_;
    std::unique_ptr<AlbumHistory> history_;
    AlbumActionsRecorder recorder_;

    // Ends with a slash, so Folder(name) + "index.htm" is the start page and the folder URL
    // expected from ExploreFolder keeps the trailing slash.
    QString Folder(const QString& name) const { return work_.path() + "/" + name + "/"; }

    // An album written to disk (its start page present) or only remembered.
    void AddAlbum(const QString& name, int pictures, int64_t time, bool onDisk = true) {
        // An album on disk gets an empty main folder and an index.htm start page. One added with
        // onDisk false exists only in the history, which is what viewingAGoneAlbumAsksToRemoveIt
        // relies on.
        if (onDisk) {
            QDir().mkpath(Folder(name) + "main");
            QFile page(Folder(name) + "index.htm");
            QVERIFY(page.open(QIODevice::WriteOnly));
            page.write("<html></html>");
        }
        history_->AddOrReplace(AlbumHistory::MakeRecord(
            name.toStdString(), Folder(name).toStdString(), pictures, time));
    }

    // withUpload is handed to the recorder's actions; false is used where UploadAlbum must do
    // nothing. The subject string is the one the mail test expects on the client's command line.
    // show() lays out the widgets so their sizes and visual rects are real.
    std::unique_ptr<AlbumHistoryDialog> MakeDialog(bool withUpload = true) {
        auto dialog = std::make_unique<AlbumHistoryDialog>(*history_, "Subject of today",
                                                           recorder_.Actions(withUpload));
        dialog->show();
        return dialog;
    }

    // Reads through the view's own model, so it sees the texts as shown and in display order.
    static QString Cell(const AlbumHistoryDialog& dialog, int row, int column,
                        int role = Qt::DisplayRole) {
        QAbstractItemModel* model = dialog.List()->model();
        return model->data(model->index(row, column), role).toString();
    }

    // Clearing first lets an empty list remove the row selected when the dialog opened; each row
    // is selected whole through its first column.
    static void Select(const AlbumHistoryDialog& dialog, const std::vector<int>& rows) {
        QItemSelectionModel* selection = dialog.List()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(dialog.List()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Read from the history, not the view. The history lists these records oldest first (Alps,
    // Beach, City), while the view shows newest first.
    QStringList Titles() const {
        QStringList titles;
        for (const CAlbumRecord& record : history_->Records())
            titles << QString::fromStdString(record.Title);
        return titles;
    }

private Q_SLOTS:
    // Alps sits on a fixed leap day, Beach on yesterday and City on today, all at noon, so each
    // date format checked in dateTexts has one row.
    void init() {
        QVERIFY(work_.isValid());
        history_ = std::make_unique<AlbumHistory>((work_.path() + "/whistory.dat").toStdString());
        recorder_ = AlbumActionsRecorder();
        const QDate today = QDate::currentDate();
        AddAlbum("Alps", 12, LocalNoon(QDate(2024, 2, 29)));
        AddAlbum("Beach", 5, LocalNoon(today.addDays(-1)));
        AddAlbum("City", 30, LocalNoon(today));
    }

    // Past dates read MM/dd/yyyy; only the date equal to the reference date gains two spaces and
    // "[today]".
    void dateTexts_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        const QDate today = QDate::currentDate();
        QTest::newRow("a leap day") << QDate(2024, 2, 29) << "02/29/2024";
        QTest::newRow("yesterday") << today.addDays(-1) << today.addDays(-1).toString("MM/dd/yyyy");
        QTest::newRow("today") << today << today.toString("MM/dd/yyyy") + "  [today]";
    }
    void dateTexts() {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        // The second argument is the reference date that decides whether the "[today]" suffix
        // applies.
        QCOMPARE(HistoryDateText(LocalNoon(date), QDate::currentDate()), text);
        // Early and late in the local day still count as that day.
        QCOMPARE(HistoryDateText(QDateTime(date, QTime(0, 0, 1)).toSecsSinceEpoch(),
                                 QDate::currentDate()),
                 text);
        QCOMPARE(HistoryDateText(QDateTime(date, QTime(23, 59, 59)).toSecsSinceEpoch(),
                                 QDate::currentDate()),
                 text);
    }

    // City, Beach, Alps is descending order of generation time.
    void showsTheAlbumsNewestFirst() {
        auto dialog = MakeDialog();
        QCOMPARE(dialog->windowTitle(), QString("Album history"));
        QAbstractItemModel* model = dialog->List()->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("Generated time"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("pictures"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QString("Title"));
        QCOMPARE(model->rowCount(), 3);

        const QDate today = QDate::currentDate();
        const QStringList times{today.toString("MM/dd/yyyy") + "  [today]",
                                today.addDays(-1).toString("MM/dd/yyyy"), "02/29/2024"};
        const QStringList pictures{"30", "5", "12"};
        const QStringList titles{"City", "Beach", "Alps"};
        // Rows 0 and 2 get QColor(244, 245, 254) and row 1 white, so the tint alternates starting
        // on the first row.
        const QColor backgrounds[] = {QColor(244, 245, 254), Qt::white, QColor(244, 245, 254)};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(Cell(*dialog, row, 0), times[row]);
            QCOMPARE(Cell(*dialog, row, 1), pictures[row]);
            QCOMPARE(Cell(*dialog, row, 2), titles[row]);
            QCOMPARE(model->data(model->index(row, 2), Qt::BackgroundRole).value<QBrush>().color(),
                     backgrounds[row]);
        }
        // The picture count is centred in its column.
        QCOMPARE(model->data(model->index(0, 1), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignCenter));
        // The newest album is selected when the dialog opens.
        const QModelIndexList selected = dialog->List()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.front().row(), 0);
    }

    // Seven parts of the list's width: 2 for the date, 1 less 5 pixels for
    // the count, 4 for the title; again after every resize, never below the
    // size it opened with.
    void columnsShareTheWidthInSevenParts() {
        // For example, a viewport 700 pixels wide gives w = 100 and sections of 200, 95 and 400;
        // integer division can leave up to 6 pixels unassigned. The first pass checks the opening
        // layout and the second a widening by 333 pixels.
        auto dialog = MakeDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QSize opened = dialog->size();
        // The minimum size equals the opening size, so the dialog cannot shrink below it.
        QCOMPARE(dialog->minimumSize(), opened);
        for (int extra : {0, 333}) {
            dialog->resize(opened.width() + extra, opened.height());
            QTRY_COMPARE(dialog->width(), opened.width() + extra);
            QHeaderView* header = dialog->List()->header();
            const int w = dialog->List()->viewport()->width() / 7;
            // QTRY_COMPARE polls until the header has caught up with the resize.
            QTRY_COMPARE(header->sectionSize(0), 2 * w);
            QCOMPARE(header->sectionSize(1), w - 5);
            QCOMPARE(header->sectionSize(2), 4 * w);
        }
    }

    // View, explorer and FTP act on the selected album and keep the list.
    void commandsActOnTheSelectedAlbum() {
        auto dialog = MakeDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Row 1 is Beach in the newest-first view, so the three commands open Beach's start page
        // and folder and upload its folder path.
        Select(*dialog, {1});
        dialog->ViewAlbum();
        dialog->ExploreFolder();
        dialog->UploadAlbum();
        // A double click, or Enter, on a row views it.
        QTreeView* list = dialog->List();
        // Alps is row 2. After the clicks it is the selected row, so the Return key views it a
        // second time, hence two Alps entries.
        const QModelIndex alps = list->model()->index(2, 2);
        const QPoint at = list->visualRect(alps).center();
        // The press, then the second press that the window system reports as a double click.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        QTest::keyClick(list, Qt::Key_Return);

        QCOMPARE(recorder_.Opened,
                 (std::vector<QUrl>{QUrl::fromLocalFile(Folder("Beach") + "index.htm"),
                                    QUrl::fromLocalFile(Folder("Beach")),
                                    QUrl::fromLocalFile(Folder("Alps") + "index.htm"),
                                    QUrl::fromLocalFile(Folder("Alps") + "index.htm")}));
        QCOMPARE(recorder_.Uploaded, (std::vector<std::string>{Folder("Beach").toStdString()}));
        QVERIFY(recorder_.Prompts.empty());
        // None of the commands changes the history.
        QCOMPARE(Titles(), (QStringList{"Alps", "Beach", "City"}));
    }

    // A new recorder and dialog for each command, so every prompt count starts from zero.
    void commandsWithoutASelectionAskForOne() {
        using Command = void (AlbumHistoryDialog::*)();
        // Pointers to member functions let one loop run all five commands the same way. EmailAlbum
        // is among them, hence the mail stub whose call count must stay 0.
        const Command commands[] = {&AlbumHistoryDialog::ViewAlbum, &AlbumHistoryDialog::EmailAlbum,
                                    &AlbumHistoryDialog::ExploreFolder,
                                    &AlbumHistoryDialog::UploadAlbum,
                                    &AlbumHistoryDialog::DeleteAlbums};
        MailClientStub mail;
        for (Command command : commands) {
            recorder_ = AlbumActionsRecorder();
            auto dialog = MakeDialog();
            // The empty list clears the newest row that was selected at opening.
            Select(*dialog, {});
            (dialog.get()->*command)();
            QCOMPARE(recorder_.Prompts.size(), size_t(1));
            QCOMPARE(recorder_.Prompts[0].Icon, QMessageBox::Information);
            QCOMPARE(recorder_.Shown(),
                     QStringList{QString(kTitle) + "|You need to select a album record first"});
            QVERIFY(recorder_.Opened.empty() && recorder_.Uploaded.empty());
        }
        QCOMPARE(mail.Calls(), 0);
        // DeleteAlbums without a selection removes nothing.
        QCOMPARE(history_->Records().size(), size_t(3));
    }

    // Delete asks once for all selected rows; only Yes removes them, from the
    // list and the history, and never touches the files.
    void deleteRemovesTheSelectedAlbumsOnYes_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        // Rows 0 and 2 of the view are City and Alps, so Yes leaves only Beach.
        QTest::newRow("Yes") << int(QMessageBox::Yes) << QStringList{"Beach"};
        QTest::newRow("No") << int(QMessageBox::No) << QStringList{"Alps", "Beach", "City"};
    }
    void deleteRemovesTheSelectedAlbumsOnYes() {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        // Saved first so that IsModified afterwards reflects only what the delete did.
        QVERIFY(history_->SaveHistory());
        auto dialog = MakeDialog();
        Select(*dialog, {0, 2});
        // The reply the recorder gives to the delete question.
        recorder_.Answers = {QMessageBox::StandardButton(answer)};
        dialog->DeleteAlbums();

        QCOMPARE(recorder_.Shown(),
                 QStringList{QString(kTitle) + "|Do you want to delete selected album(s)?"});
        QCOMPARE(recorder_.Prompts[0].Buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(Titles(), left);
        QCOMPARE(dialog->List()->model()->rowCount(), left.size());
        QCOMPARE(history_->IsModified(), answer == QMessageBox::Yes);
        // Deleting touches only the list: every start page remains on disk.
        for (const char* name : {"Alps", "Beach", "City"})
            QVERIFY(QFile::exists(Folder(name) + "index.htm"));
    }

    // Viewing an album whose start page is gone asks whether to forget it.
    void viewingAGoneAlbumAsksToRemoveIt_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << QStringList{"Alps", "Beach", "City"};
        QTest::newRow("No") << int(QMessageBox::No) << QStringList{"Alps", "Beach", "City", "Gone"};
    }
    void viewingAGoneAlbumAsksToRemoveIt() {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        // Gone has today's noon, the same time as City, and no start page; the test expects it to
        // be the row selected at opening.
        AddAlbum("Gone", 4, LocalNoon(QDate::currentDate()), false);
        QVERIFY(history_->SaveHistory());
        auto dialog = MakeDialog();
        recorder_.Answers = {QMessageBox::StandardButton(answer)};
        dialog->ViewAlbum(); // the newest row, selected at opening

        QCOMPARE(recorder_.Shown(),
                 QStringList{QString(kTitle) +
                             "|The album file does not exist, do you want to remove it from "
                             "this list?"});
        QCOMPARE(recorder_.Prompts[0].Buttons, QMessageBox::Yes | QMessageBox::No);
        // No page is opened whatever the answer. Yes removes the record; No keeps all four.
        QVERIFY(recorder_.Opened.empty());
        QCOMPARE(Titles(), left);
        QCOMPARE(dialog->List()->model()->rowCount(), left.size());
        QCOMPARE(history_->IsModified(), answer == QMessageBox::Yes);
    }

    // The selected album is packed under its own title; the subject is the
    // current settings' title. A client that fails gets the history's message.
    void emailsTheSelectedAlbum_data() {
        // clientExit is the exit status the stub client returns. With 0 nothing is shown; with 1
        // the history's launch failure message appears, its text exactly as it stands.
        QTest::addColumn<int>("clientExit");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("sent") << 0 << QStringList{};
        QTest::newRow("client failed")
            << 1
            << QStringList{QString(kTitle) + "|Fail to launch MAPI email client, please contract "
                                             "your admin for detail"};
    }
    void emailsTheSelectedAlbum() {
        QFETCH(int, clientExit);
        QFETCH(QStringList, shown);
        MailClientStub mail;
        mail.ExitWith(clientExit);
        auto dialog = MakeDialog();
        Select(*dialog, {1});
        dialog->EmailAlbum();
        dialog->EmailAlbum(); // one run at a time
        // QTRY is needed because the mail run finishes after EmailAlbum returns; the child named
        // mailBusy is hidden again once it ends.
        QTRY_COMPARE(recorder_.Shown(), shown);
        QTRY_VERIFY(dialog->findChild<QWidget*>("mailBusy")->isHidden());

        // One call despite two EmailAlbum calls, since the second came while the first was still
        // running.
        QCOMPARE(mail.Calls(), 1);
        // The archive takes the album title, Beach, as its name, sits in the stub's temporary
        // folder and lists only index.htm.
        const QString archive = mail.TempFolder() + "Beach.zip";
        QVERIFY(MailClientStub::ArchiveIsSound(archive));
        QCOMPARE(MailClientStub::ArchiveNames(archive), QStringList{"index.htm"});
        // The subject given to the dialog, not the album title, follows --subject; the archive
        // path follows --attach.
        QCOMPARE(mail.Arguments(),
                 (QStringList{"--utf8", "--subject", "Subject of today", "--attach", archive}));
    }

    void ftpIsOffWithoutAnUploadRoad() {
        // The newest row is selected at opening, yet without an upload action UploadAlbum records
        // nothing and asks nothing.
        auto dialog = MakeDialog(false);
        dialog->UploadAlbum();
        QVERIFY(recorder_.Uploaded.empty() && recorder_.Prompts.empty());
    }

    // Not a test: with KESTOR_SCREENS_DIR set, saves the dialog's picture.
    void screenshot() {
        // With the variable unset, QSKIP ends the slot as skipped, so ordinary runs write no file.
        const QString folder = qEnvironmentVariable("KESTOR_SCREENS_DIR");
        if (folder.isEmpty()) QSKIP("KESTOR_SCREENS_DIR is not set");
        // Two more albums with longer titles, one of them 40 days old, fill the picture out.
        AddAlbum("Lake Bled in autumn", 64, LocalNoon(QDate::currentDate().addDays(-40)));
        AddAlbum("Harbour walk", 48, LocalNoon(QDate::currentDate()));
        auto dialog = MakeDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QVERIFY(dialog->grab().save(folder + "/album-history.png"));
    }
};

// QTEST_MAIN supplies main with an application object; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(AlbumHistoryDialogTest)
#include "AlbumHistoryDialogTest.moc"
