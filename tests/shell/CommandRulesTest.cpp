/*
 * Checks the rules that decide whether each command is enabled, from plain state values and
 * without any widget. Main-window commands follow the active page, the history count and a
 * generating flag. Album-list commands follow rows, selection, album presence, current folder,
 * photo count and generating. Thumbnail commands follow row and selection counts and the current
 * folder. Each check builds a fresh default state, sets only the fields under test and compares
 * the rule's answer, so the defaults decide every other field.
 */
#include "shell/CommandRules.h"

#include <QTest>

using namespace kestor;

class CommandRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void MainFrameCommandsFollowTheActivePageAndHistory();
    void AlbumListCommandsFollowRowsAndSelection();
    void ThumbnailCommandsNeedRowsOrASelection();
};

void CommandRulesTest::MainFrameCommandsFollowTheActivePageAndHistory() {
    using C = MainCommand;
    // One case pairs a command with the page, the history size and the expected answer.
    struct Case {
        C command;
        int page;
        size_t history;
        bool enabled;
    } cases[] = {
        {C::ShowFolderTab, kFolderPage, 0, false}, {C::ShowFolderTab, kImagePage, 0, true},
        {C::ShowImageTab, kFolderPage, 0, true},   {C::ShowImageTab, kImagePage, 0, false},
        {C::ImageInfoBar, kFolderPage, 0, false},  {C::ImageInfoBar, kImagePage, 0, true},
        {C::ImportFolder, kFolderPage, 0, true},   {C::ImportFolder, kImagePage, 0, false},
        {C::AlbumHistory, kFolderPage, 0, false},  {C::AlbumHistory, kImagePage, 1, true},
        {C::Refresh, kImagePage, 0, true},         {C::SaveAlbum, kImagePage, 0, true},
        {C::LoadAlbum, kFolderPage, 0, true},      {C::Help, kFolderPage, 0, true},
        {C::About, kImagePage, 0, true},
    };
    // The state is rebuilt for each case, so no field set by an earlier case carries over.
    for (const Case& c : cases) {
        MainFrameState state;
        state.ActivePage = c.page;
        state.HistoryCount = c.history;
        QVERIFY2(MainCommandEnabled(c.command, state) == c.enabled,
                 qPrintable(QString("command %1 page %2").arg(int(c.command)).arg(c.page)));
    }
    // While a run still reads the album, nothing may replace it.
    MainFrameState generating;
    generating.Generating = true;
    // Generating turns off the commands that would replace the album (import and load) but not
    // Save.
    QVERIFY(!MainCommandEnabled(C::ImportFolder, generating));
    QVERIFY(!MainCommandEnabled(C::LoadAlbum, generating));
    QVERIFY(MainCommandEnabled(C::SaveAlbum, generating));
}

void CommandRulesTest::AlbumListCommandsFollowRowsAndSelection() {
    using C = AlbumListCommand;
    // Each case lists the expected answer for four commands over one list state.
    struct Case {
        const char* what;
        size_t rows;
        std::vector<size_t> selected;
        bool albumPresent;
        bool up, down, remove, fullScreen;
    } cases[] = {
        {"empty list", 0, {}, false, false, false, false, false},
        {"empty list, album with folders", 0, {}, true, false, false, true, false},
        {"first row", 3, {0}, false, false, true, true, true},
        {"middle row", 3, {1}, false, true, true, true, true},
        {"last row", 3, {2}, false, true, false, true, true},
        {"two rows", 3, {0, 1}, false, false, false, true, true},
        {"no selection", 3, {}, false, false, false, false, true},
        {"single row", 1, {0}, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        AlbumListState state;
        state.RowCount = c.rows;
        state.SelectedRows = c.selected;
        state.AlbumPresent = c.albumPresent;
        // From the cases, Move Up and Move Down need exactly one selected row that can move that
        // way, so a one-row list enables neither. Delete needs a selection, or an album with
        // folders when nothing is selected.
        QVERIFY2(AlbumListCommandEnabled(C::MoveUp, state) == c.up, c.what);
        QVERIFY2(AlbumListCommandEnabled(C::MoveDown, state) == c.down, c.what);
        QVERIFY2(AlbumListCommandEnabled(C::Delete, state) == c.remove, c.what);
        QVERIFY2(AlbumListCommandEnabled(C::FullScreen, state) == c.fullScreen, c.what);
    }
    // Generate needs a current folder and at least one photo. The later steps show that losing the
    // folder or starting a run turns it off again.
    AlbumListState state;
    state.HasCurrentFolder = true;
    QVERIFY(!AlbumListCommandEnabled(C::GenerateAlbum, state)); // no photo in the album
    state.AlbumImageCount = 2;
    QVERIFY(AlbumListCommandEnabled(C::GenerateAlbum, state));
    state.HasCurrentFolder = false;
    QVERIFY(!AlbumListCommandEnabled(C::GenerateAlbum, state));
    state.HasCurrentFolder = true;
    state.Generating = true;
    state.RowCount = 2;
    state.SelectedRows = {0};
    QVERIFY(!AlbumListCommandEnabled(C::GenerateAlbum, state));
    // While generating, Delete is off even with a selected row, but Full Screen stays on.
    QVERIFY(!AlbumListCommandEnabled(C::Delete, state));
    QVERIFY(AlbumListCommandEnabled(C::FullScreen, state));
}

void CommandRulesTest::ThumbnailCommandsNeedRowsOrASelection() {
    using C = ThumbnailCommand;
    ThumbnailState state;
    QVERIFY(!ThumbnailCommandEnabled(C::SlideShow, state));
    QVERIFY(!ThumbnailCommandEnabled(C::SelectAll, state));
    state.RowCount = 4;
    QVERIFY(ThumbnailCommandEnabled(C::SlideShow, state));
    QVERIFY(ThumbnailCommandEnabled(C::SelectAll, state));
    // Add stays off with rows alone and with a selection alone; it needs a current album folder as
    // well.
    QVERIFY(!ThumbnailCommandEnabled(C::Add, state));
    state.SelectedCount = 2;
    QVERIFY(!ThumbnailCommandEnabled(C::Add, state)); // no album folder to add to
    state.HasCurrentFolder = true;
    QVERIFY(ThumbnailCommandEnabled(C::Add, state));
}

QTEST_GUILESS_MAIN(CommandRulesTest)
#include "CommandRulesTest.moc"
