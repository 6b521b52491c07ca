#pragma once
// What may leave the machine when an album is uploaded or packed: only what
// lies inside the album folder once every symbolic link is resolved. A link
// to ".." or to "/etc" inside a generated album is a slip of the user's, and
// following it would publish files the user never meant to (passwords, the
// site list, the rest of the disk).

#include <string>

namespace kestor {

class AlbumBoundary {
public:
    // `albumFolder` is resolved once, so a link to the album folder itself
    // (the usual ~/web/current -> ~/web/trip) still works as the album.
    explicit AlbumBoundary(const std::string& albumFolder);

    // True when `path`, its links resolved, lies below the album folder.
    // The album folder itself is not below itself: a link back to it is a loop.
    bool Holds(const std::string& path) const;

    // As Holds, for a file already open: what was opened is checked, not a
    // name that may have been pointed elsewhere since it was looked at.
    bool HoldsOpenFile(int fd) const;

    const std::string& Root() const { return root_; }

private:
    std::string root_;
};

} // namespace kestor
