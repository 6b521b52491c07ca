#include "WorkCount.h"

namespace kestor {

namespace {

void CountFolder(const IAlbumTree& album, AlbumTreeItem item, int pageSize, GenerationWork& work) {
    const AlbumFolder* folder = album.Data(item);
    if (!folder) return;
    int32_t photos = static_cast<int32_t>(folder->ImagePaths.size());
    work.Images += photos;
    work.Pages += photos;
    int32_t children = 0;
    for (AlbumTreeItem child = album.FirstChild(item); child; child = album.NextSibling(child)) {
        ++children;
        CountFolder(album, child, pageSize, work);
    }
    if (pageSize > 0) work.Pages += (children + photos + pageSize - 1) / pageSize;
}

} // namespace

GenerationWork CountGenerationWork(const IAlbumTree& album, int pageSize) {
    GenerationWork work;
    if (AlbumTreeItem root = album.Root()) CountFolder(album, root, pageSize, work);
    return work;
}

} // namespace kestor
