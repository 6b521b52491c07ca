#pragma once
// SHA-256 of what an upload sends, fed block by block while the file goes out,
// or of a whole local file, as 64 lower-case hex digits. Sizes and dates alone
// miss an edit that keeps the length (a changed caption of equal length).

#include "platform/Failure.h"

#include <cstddef>
#include <memory>
#include <string>

namespace kestor {

class Sha256Digest {
public:
    Sha256Digest();
    ~Sha256Digest();
    Sha256Digest(const Sha256Digest&) = delete;
    Sha256Digest& operator=(const Sha256Digest&) = delete;

    void Add(const char* data, size_t size);
    // The digest of everything added; the hash starts afresh afterwards.
    std::string Finish();

    // The digest of the file at `path`.
    static Result<std::string> OfFile(const std::string& path);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kestor
