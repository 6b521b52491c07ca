#pragma once
// When each command of the main window and of the album list may run. Kept
// apart from the widgets so the rules can be checked on their own; every
// action's enabled state is refreshed from these functions.

#include <cstddef>
#include <vector>

namespace kestor {

// Commands of the main window; the numbers are the commands' historic ids.
enum class MainCommand {
    ShowFolderTab = 32804,
    ShowImageTab = 32806,
    ImageInfoBar = 32803,
    Refresh = 32802,
    ImportFolder = 32820,
    GenerateAlbum = 32799,
    AlbumHistory = 32830,
    SaveAlbum = 32828,
    LoadAlbum = 32823,
    Wizard = 32826,
    Help = 57670,
    About = 57664,
};

// The side bar's pages.
constexpr int kFolderPage = 0;
constexpr int kImagePage = 1;

struct MainFrameState {
    int ActivePage = kFolderPage;
    size_t HistoryCount = 0;
    bool Generating = false; // a generation run has not ended yet
};

// GenerateAlbum is the album list's decision (AlbumListCommandEnabled).
bool MainCommandEnabled(MainCommand command, const MainFrameState& state);

// Commands of the album list view.
enum class AlbumListCommand {
    FullScreen = 32772,
    MoveUp = 32790,
    MoveDown = 32800,
    Delete = 32801,
    GenerateAlbum = 32799,
};

struct AlbumListState {
    size_t RowCount = 0;
    std::vector<size_t> SelectedRows; // ascending
    bool AlbumPresent = false;        // the last import or load had sub-folders
    bool HasCurrentFolder = false;
    size_t AlbumImageCount = 0;
    bool Generating = false;
};

bool AlbumListCommandEnabled(AlbumListCommand command, const AlbumListState& state);

// Commands of the thumbnail view's menu.
enum class ThumbnailCommand {
    SlideShow = 32798,
    SelectAll = 32797,
    Add = 32796,
};

struct ThumbnailState {
    size_t RowCount = 0;
    size_t SelectedCount = 0;
    bool HasCurrentFolder = false; // an album folder is shown to add to
    bool Generating = false;
};

bool ThumbnailCommandEnabled(ThumbnailCommand command, const ThumbnailState& state);

} // namespace kestor
