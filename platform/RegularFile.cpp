/*
 * Asks stat, which follows links, whether a path names a regular file.
 */
#include "platform/RegularFile.h"

#include <sys/stat.h>

namespace kestor {

bool IsRegularFile(const std::string& path) {
    struct stat facts {};
    return ::stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

} // namespace kestor
