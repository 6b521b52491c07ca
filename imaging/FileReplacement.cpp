#include "imaging/FileReplacement.h"

#include "platform/AtomicFile.h"

namespace kestor {

bool ReplaceFileContents(const std::string& path, const std::vector<unsigned char>& bytes) {
    // Album images are many and can be made again: not synced to disk one by
    // one, and written only into folders that exist.
    AtomicWriteOptions options;
    options.Sync = false;
    options.CreateFolder = false;
    return WriteFileAtomically(path, reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                               options);
}

} // namespace kestor
