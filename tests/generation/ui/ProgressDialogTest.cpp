// The "Generating..." dialog over a progress record and a thread-ended flag
// that the test sets, as the generation thread and the session would.

#include "generation/ui/GenerationProgressDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace kestor;

class ProgressDialogTest : public QObject {
    Q_OBJECT

private:
    GenerationProgress progress_;
    bool ended_ = false;
    int polls_ = 0; // how often the dialog asked whether the thread ended

    std::unique_ptr<GenerationProgressDialog> MakeDialog() {
        auto dialog =
            std::make_unique<GenerationProgressDialog>(progress_, QString("/albums/out/"), [this] {
                ++polls_;
                return ended_;
            });
        dialog->SetPollInterval(5);
        return dialog;
    }

    static QString Text(const QDialog& dialog, const char* name) {
        return dialog.findChild<QLabel*>(name)->text();
    }
    static QPushButton* CancelButton(const QDialog& dialog) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text().contains("Cancel")) return button;
        return nullptr;
    }

    // Lets the dialog poll a few more times; it must still be open then.
    void ExpectStaysOpen(const QDialog& dialog) {
        int seen = polls_;
        QTRY_VERIFY(polls_ >= seen + 3);
        QVERIFY(dialog.isVisible());
    }

private slots:
    void init() {
        progress_.Reset();
        progress_.ImagesTotal = 15;
        progress_.HtmlTotal = 18;
        ended_ = false;
        polls_ = 0;
    }

    void showsTheTotalsAndTheFolderOnOpening() {
        auto dialog = MakeDialog();
        QCOMPARE(dialog->windowTitle(), QString("Generating..."));
        QCOMPARE(Text(*dialog, "bannerTitle"), QString("Generating Web Album"));
        QCOMPARE(Text(*dialog, "bannerWait"), QString("please wait..."));
        QCOMPARE(Text(*dialog, "counts"), QString("Image files: 15\t Html files: 18"));
        QCOMPARE(Text(*dialog, "folder"), QString("Destination folder: /albums/out/"));
        auto* bar = dialog->findChild<QProgressBar*>("progress");
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 33);
        QCOMPARE(GenerationProgressDialog::kPollInterval, 500);
    }

    void showsTheCurrentFileOnATick() {
        progress_.ImagesDone = 15;
        progress_.HtmlDone = 2;
        progress_.HtmlTotal = 17; // a photo could not be read: the totals shrank
        progress_.SetCurrentFile("Beach 01.htm");
        auto dialog = MakeDialog();
        dialog->show();
        QTRY_COMPARE(Text(*dialog, "file"), QString("Processing file: 18 of 32:\t  Beach 01.htm"));
        QCOMPARE(Text(*dialog, "counts"), QString("Image files: 15\t Html files: 17"));
        QCOMPARE(dialog->findChild<QProgressBar*>("progress")->value(), 18);
    }

    void endsOnceTheThreadHasEnded_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("result");
        QTest::newRow("finished") << int(kGenerationFinished) << int(QDialog::Accepted);
        QTest::newRow("failed") << int(kGenerationFailed) << int(QDialog::Rejected);
        QTest::newRow("cancelled") << int(kGenerationCancelRequested) << int(QDialog::Rejected);
        QTest::newRow("ended without a state") << int(kGenerationRunning) << int(QDialog::Rejected);
    }
    void endsOnceTheThreadHasEnded() {
        QFETCH(int, state);
        QFETCH(int, result);
        auto dialog = MakeDialog();
        dialog->show();
        progress_.State = state;
        ExpectStaysOpen(*dialog); // the engine set its state; the thread still returns
        ended_ = true;
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), result);
    }

    void cancelWaitsForTheThread_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close button") << "close";
    }
    void cancelWaitsForTheThread() {
        QFETCH(QString, how);
        auto dialog = MakeDialog();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        if (how == "button") CancelButton(*dialog)->click();
        if (how == "escape") QTest::keyClick(dialog.get(), Qt::Key_Escape);
        if (how == "close") dialog->close();

        QCOMPARE(progress_.State.load(), int32_t(kGenerationCancelRequested));
        QVERIFY(dialog->IsStopping());
        QVERIFY(!CancelButton(*dialog)->isEnabled());
        QCOMPARE(dialog->cursor().shape(), Qt::BusyCursor);
        ExpectStaysOpen(*dialog);

        ended_ = true;
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    void cancelKeepsAFinishedRunFinished() {
        auto dialog = MakeDialog();
        dialog->show();
        progress_.State = kGenerationFinished;
        CancelButton(*dialog)->click();
        QCOMPARE(progress_.State.load(), int32_t(kGenerationFinished));
        ended_ = true;
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(ProgressDialogTest)
#include "ProgressDialogTest.moc"
