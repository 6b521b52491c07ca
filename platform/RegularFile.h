#pragma once
// Only regular files are pictures, projects or documents. Anything else that
// may carry a picture's name (a named pipe, a device, a socket, or a link to
// one of them) would block a reader forever (a pipe without a writer) or feed
// it bytes without end (/dev/zero), and no cancel can reach a thread stuck in
// such a read. Readers ask here before they open a path.

#include <string>

namespace kestor {

// True when `path`, after following links, names a regular file. Asking never
// opens the file, so it cannot block.
bool IsRegularFile(const std::string& path);

} // namespace kestor
