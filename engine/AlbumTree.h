#pragma once
// The album tree as the engine walks it: exactly the six operations it needs of
// the album model, so the engine never sees a widget.

#include "AlbumRecords.h"

#include <string>

using AlbumTreeItem = const void*; // opaque; nullptr means "no item"

class IAlbumTree {
public:
    virtual ~IAlbumTree() = default;
    virtual AlbumTreeItem Root() const = 0;
    virtual AlbumTreeItem FirstChild(AlbumTreeItem item) const = 0;
    virtual AlbumTreeItem NextSibling(AlbumTreeItem item) const = 0;
    virtual bool HasChildren(AlbumTreeItem item) const = 0;
    virtual std::string Text(AlbumTreeItem item) const = 0;
    // The item's folder record; an item without one is skipped with its subtree.
    virtual const AlbumFolder* Data(AlbumTreeItem item) const = 0;
};
