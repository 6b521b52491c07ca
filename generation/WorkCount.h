#pragma once
// How much a generation run will write, for its progress display.

#include "engine/AlbumTree.h"

#include <cstdint>

namespace kestor {

struct GenerationWork {
    int32_t Images = 0; // main images (each with its thumbnail)
    int32_t Pages = 0;  // photo pages and index pages
};

// Counts from the root in tree order: each folder's photos (one image and one
// photo page each) and its index pages, (child items + photos) / pageSize
// rounded up. A folder without data counts nothing, nor do its children.
GenerationWork CountGenerationWork(const IAlbumTree& album, int pageSize);

} // namespace kestor
