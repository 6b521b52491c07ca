#pragma once
// The binary encoding of Kestor's small state files ("wstate.dat",
// "whistory.dat", "sites.dat"): little-endian integers and counted strings.
//
// A counted string is a length prefix followed by that many bytes of UTF-8
// text, no terminator. The prefix is one byte below 255; else 0xFF and a
// 16-bit length below 0xFFFE; else 0xFF, 0xFFFF and a 32-bit length. Readers
// also accept the wide form (FF FE FF, a prefix counting 16-bit characters,
// then UTF-16LE text), which older files may hold; it is turned into UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestor {

// Appends fields to an in-memory buffer; the caller writes the buffer out.
class ArchiveWriter {
public:
    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteUInt64(uint64_t value);
    // Fails (and marks the writer failed) only for a text of 4 GiB or more,
    // which no prefix can count.
    bool WriteString(const std::string& text);
    void WriteBytes(const std::string& bytes);

    bool Failed() const { return failed_; }
    const std::string& Bytes() const { return bytes_; }

private:
    void WriteLittleEndian(uint64_t value, int byteCount);
    void WriteLengthPrefix(uint32_t length);

    std::string bytes_;
    bool failed_ = false;
};

// Reads fields from a buffer it owns. Every read returns false, and reads
// nothing further, at a truncated or damaged field; lengths are checked
// against what is left before anything is allocated.
class ArchiveReader {
public:
    explicit ArchiveReader(std::string bytes);

    bool ReadInt32(int32_t& value);
    bool ReadInt64(int64_t& value);
    bool ReadUInt64(uint64_t& value);
    bool ReadString(std::string& text);
    bool ReadBytes(size_t count, std::string& bytes);

    bool AtEnd() const { return position_ >= bytes_.size(); }
    size_t Remaining() const { return bytes_.size() - position_; }
    // Bytes taken so far: after a successful read, where the next field starts.
    size_t Position() const { return position_; }
    bool Failed() const { return failed_; }

private:
    bool ReadLittleEndian(int byteCount, uint64_t& value);
    bool ReadLength(uint32_t& length);
    bool ReadWideText(uint32_t characterCount, std::string& text);
    bool Fail();

    std::string bytes_;
    size_t position_ = 0;
    bool failed_ = false;
};

// UTF-16LE code units to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(const std::string& utf16);

} // namespace kestor
