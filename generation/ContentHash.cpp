/*
 * Hashes bytes as a stream: Add buffers input into 32-byte stripes, and each full stripe updates
 * four lanes. Value folds the lanes, the total length and the leftover bytes into one 64-bit
 * number. Value leaves the state untouched, so more data may be added after reading it.
 * HashFileContent feeds a whole file through one object in large reads.
 */
#include "ContentHash.h"

#include "platform/RegularFile.h"
#include "platform/RetryOnEintr.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace kestor {

// Four independent multiply-rotate lanes over 32-byte stripes, then a final
// avalanche: the same construction as the well-known 64-bit streaming hashes,
// fast because the lanes run in parallel in the processor.

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

uint64_t RotateLeft(uint64_t value, int bits) {
    // Called only with 1 to 31 bits, so neither shift is by 64, which would be undefined.
    return (value << bits) | (value >> (64 - bits));
}

uint64_t Load64(const unsigned char* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i]; // little-endian on every host
    return value;
}

uint64_t Round(uint64_t lane, uint64_t input) {
    lane += input * kPrime2;
    lane = RotateLeft(lane, 31);
    return lane * kPrime1;
}

uint64_t MergeLane(uint64_t hash, uint64_t lane) {
    hash ^= Round(0, lane);
    return hash * kPrime1 + kPrime4;
}

constexpr size_t kReadSize = 1 << 18;

} // namespace

// Each lane starts from its own value, and 0 - kPrime1 wraps modulo 2^64, so the four lanes begin
// apart.
ContentHash::ContentHash() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void ContentHash::Consume(const unsigned char* stripe) {
    for (int i = 0; i < 4; ++i)
        lanes_[i] = Round(lanes_[i], Load64(stripe + 8 * i));
}

void ContentHash::Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    totalSize_ += size;
    // Bytes left from an earlier call are topped up to a full stripe first. Example: adding 20
    // bytes and then 20 more keeps 20 pending, then takes 12 to complete and consume one stripe,
    // and keeps the last 8 pending.
    if (pendingSize_ > 0) {
        size_t take = std::min(size, sizeof pending_ - pendingSize_);
        std::memcpy(pending_ + pendingSize_, bytes, take);
        pendingSize_ += take;
        bytes += take;
        size -= take;
        // Input too short to complete the stripe stays pending.
        if (pendingSize_ < sizeof pending_) return;
        Consume(pending_);
        pendingSize_ = 0;
    }
    for (; size >= sizeof pending_; bytes += sizeof pending_, size -= sizeof pending_)
        Consume(bytes);
    std::memcpy(pending_, bytes, size);
    pendingSize_ = size;
}

uint64_t ContentHash::Value() const {
    uint64_t hash = RotateLeft(lanes_[0], 1) + RotateLeft(lanes_[1], 7) +
                    RotateLeft(lanes_[2], 12) + RotateLeft(lanes_[3], 18);
    for (uint64_t lane : lanes_)
        hash = MergeLane(hash, lane);
    hash += totalSize_;
    size_t at = 0;
    // Leftover bytes below a full stripe are mixed in as 8-byte words, then one byte at a time: 13
    // pending bytes give one word and five single bytes.
    for (; at + 8 <= pendingSize_; at += 8)
        hash = RotateLeft(hash ^ Round(0, Load64(pending_ + at)), 27) * kPrime1 + kPrime4;
    for (; at < pendingSize_; ++at)
        hash = RotateLeft(hash ^ (pending_[at] * kPrime5), 11) * kPrime1;
    // The final shifts and multiplies spread every input bit over the whole result.
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

uint64_t HashText(const std::string& text) {
    ContentHash hash;
    hash.Add(text);
    return hash.Value();
}

Result<uint64_t> HashFileContent(const std::string& path) {
    // Checked first: a pipe under a photo's name would block the read forever.
    if (!IsRegularFile(path)) return MakeFailure(FailureCode::NotFound, path + " is no file.");
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        return MakeFailure(FailureCode::Unreadable,
                           path + " cannot be opened: " + std::strerror(errno) + ".");
    ContentHash hash;
    std::vector<unsigned char> buffer(kReadSize);
    for (;;) {
        // Reads of 256 KiB are retried when a signal interrupts them; a read of 0 bytes marks the
        // end of the file.
        const ssize_t got =
            RetryOnEintr([&] { return ::read(file.Get(), buffer.data(), buffer.size()); });
        if (got == 0) return hash.Value();
        if (got < 0)
            return MakeFailure(FailureCode::Unreadable,
                               path + " cannot be read: " + std::strerror(errno) + ".");
        hash.Add(buffer.data(), static_cast<size_t>(got));
    }
}

} // namespace kestor
