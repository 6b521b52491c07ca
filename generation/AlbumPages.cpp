/*
 * Lists, without writing anything, the relative paths of every page a run writes. It walks the
 * album tree depth first and counts each folder's items with the engine's page arithmetic.
 */
#include "AlbumPages.h"

#include "engine/FolderOutput.h"

namespace kestor {

namespace {

std::string IndexPage(int n, bool frameMode) {
    std::string base = frameMode ? "frame" : "index";
    // Page 1 has no number and page n gets n - 1, so three pages give index.htm, index1.htm and
    // index2.htm.
    return n <= 1 ? base + ".htm" : base + std::to_string(n - 1) + ".htm";
}

void AddFolderPages(const IAlbumTree& album, AlbumTreeItem item, int pageSize, bool frameMode,
                    std::set<std::string>& pages) {
    const AlbumFolder* folder = album.Data(item);
    if (!folder) return;
    // Passing an empty output folder keeps the paths relative to it.
    const std::string directory = FolderOutputDirectory(std::string(), folder->FolderPath);
    int children = 0;
    for (AlbumTreeItem child = album.FirstChild(item); child; child = album.NextSibling(child))
        ++children;
    const size_t photos = folder->ImagePaths.size();
    // Only photos that have both an image path and an image record get a page name.
    for (size_t i = 0; i < photos && i < folder->Images.size(); ++i)
        pages.insert(directory + "main/" + folder->Images[i].MainHtmlPage);
    const int items = children + static_cast<int>(photos);
    // A folder with no items, or a page size under 1, gets no index page.
    const int pageCount = pageSize > 0 ? (items + pageSize - 1) / pageSize : 0;
    for (int n = 1; n <= pageCount; ++n)
        pages.insert(directory + IndexPage(n, frameMode));
    if (frameMode && pageCount > 0) pages.insert(directory + "index.htm");
    for (AlbumTreeItem child = album.FirstChild(item); child; child = album.NextSibling(child))
        AddFolderPages(album, child, pageSize, frameMode, pages);
}

} // namespace

std::set<std::string> AlbumPagePaths(const IAlbumTree& album, int pageSize, bool frameMode) {
    std::set<std::string> pages;
    if (AlbumTreeItem root = album.Root()) AddFolderPages(album, root, pageSize, frameMode, pages);
    return pages;
}

} // namespace kestor
