/*
 * Maps each command and a snapshot of the UI state to an enabled flag, reading nothing but the
 * state passed in. Each switch lists its enumerators, and the trailing return false covers values
 * outside them.
 */
#include "shell/CommandRules.h"

namespace kestor {

bool MainCommandEnabled(MainCommand command, const MainFrameState& state) {
    switch (command) {
    case MainCommand::ShowFolderTab:
        // A tab switch is offered only when that tab is not already active.
        return state.ActivePage != kFolderPage;
    case MainCommand::ShowImageTab:
        return state.ActivePage != kImagePage;
    case MainCommand::ImageInfoBar:
        return state.ActivePage == kImagePage;
    case MainCommand::ImportFolder:
        // An import replaces the album, so not while a run still reads it.
        return state.ActivePage != kImagePage && !state.Generating;
    case MainCommand::AlbumHistory:
        return state.HistoryCount > 0;
    case MainCommand::LoadAlbum:
    case MainCommand::Wizard:
        return !state.Generating;
    case MainCommand::GenerateAlbum:
    case MainCommand::Refresh:
    case MainCommand::SaveAlbum:
    case MainCommand::Help:
    case MainCommand::About:
        return true;
    }
    return false;
}

bool AlbumListCommandEnabled(AlbumListCommand command, const AlbumListState& state) {
    const size_t selected = state.SelectedRows.size();
    // While generating, only FullScreen stays available; every other list command is off before
    // the switch.
    if (state.Generating && command != AlbumListCommand::FullScreen) return false;
    switch (command) {
    case AlbumListCommand::FullScreen:
        return state.RowCount > 0;
    case AlbumListCommand::MoveUp:
        // Moving needs exactly one selected row with a row above it, so row 0 cannot move up.
        return selected == 1 && state.SelectedRows.front() > 0;
    case AlbumListCommand::MoveDown:
        // With RowCount 5, row 3 may move down (3 + 1 < 5) but row 4 may not.
        return selected == 1 && state.SelectedRows.front() + 1 < state.RowCount;
    case AlbumListCommand::Delete:
        // When an album is present, Delete is enabled even with no row selected.
        return state.AlbumPresent || selected > 0;
    case AlbumListCommand::GenerateAlbum:
        return state.HasCurrentFolder && state.AlbumImageCount > 0;
    }
    return false;
}

bool ThumbnailCommandEnabled(ThumbnailCommand command, const ThumbnailState& state) {
    switch (command) {
    case ThumbnailCommand::SlideShow:
        return state.RowCount > 0;
    case ThumbnailCommand::SelectAll:
        return state.RowCount > 0;
    case ThumbnailCommand::Add:
        // Adding thumbnails needs a selection, a target album folder and no generation run.
        return state.SelectedCount > 0 && state.HasCurrentFolder && !state.Generating;
    }
    return false;
}

} // namespace kestor
