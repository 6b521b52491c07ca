#pragma once
// A fast 64-bit hash of bytes and of whole files, to tell whether a photo or
// an image written earlier still holds the same bytes. Not for security: it
// only has to notice edits, copies and damage, at memory speed, since a run
// over an album that did not change reads every photo once.

#include "platform/Failure.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestor {

class ContentHash {
public:
    ContentHash();

    void Add(const void* data, size_t size);
    void Add(const std::string& text) { Add(text.data(), text.size()); }
    uint64_t Value() const;

private:
    void Consume(const unsigned char* stripe);

    uint64_t lanes_[4];
    unsigned char pending_[32];
    size_t pendingSize_ = 0;
    uint64_t totalSize_ = 0;
};

// The hash of a text, in one call.
uint64_t HashText(const std::string& text);

// The hash of the whole contents of the regular file at `path`.
Result<uint64_t> HashFileContent(const std::string& path);

} // namespace kestor
