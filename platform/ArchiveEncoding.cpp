/*
 * Encodes and decodes the counted-string and little-endian integer format. The writer appends
 * fields to its own string, and the reader walks a position through its own copy of the bytes.
 * Both keep a sticky failure flag. Once the reader fails, every later read fails without moving,
 * so callers may check Failed once at the end.
 */
#include "platform/ArchiveEncoding.h"

#include "platform/Utf8Text.h"

#include <utility>

namespace kestor {

namespace {

// A one-byte prefix of 0xFF means a 16-bit length follows.
constexpr uint8_t kLongPrefix = 0xFF;
// 0xFFFE in the 16-bit slot never counts a length, because FF FE FF opens a wide string.
constexpr uint16_t kWideMarker = 0xFFFE;
// 0xFFFF in the 16-bit slot means a 32-bit length follows.
constexpr uint16_t kWordEscape = 0xFFFF;

} // namespace

// ---- writer ----------------------------------------------------------------

void ArchiveWriter::WriteLittleEndian(uint64_t value, int byteCount) {
    // Lowest byte first, one byte per step.
    for (int i = 0; i < byteCount; ++i)
        bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void ArchiveWriter::WriteInt32(int32_t value) {
    // Negative values go out as their two's-complement bit pattern.
    WriteLittleEndian(static_cast<uint32_t>(value), 4);
}

void ArchiveWriter::WriteInt64(int64_t value) {
    WriteLittleEndian(static_cast<uint64_t>(value), 8);
}

void ArchiveWriter::WriteUInt64(uint64_t value) {
    WriteLittleEndian(value, 8);
}

void ArchiveWriter::WriteBytes(const std::string& bytes) {
    bytes_ += bytes;
}

// Examples: 10 is written as 0A, 300 as FF 2C 01, and 70000 as FF FF FF 70 11 01 00. From 0xFFFE
// up, the 32-bit form is used.
void ArchiveWriter::WriteLengthPrefix(uint32_t length) {
    if (length < kLongPrefix) {
        WriteLittleEndian(length, 1);
        return;
    }
    WriteLittleEndian(kLongPrefix, 1);
    if (length < kWideMarker) {
        WriteLittleEndian(length, 2);
        return;
    }
    WriteLittleEndian(kWordEscape, 2);
    WriteLittleEndian(length, 4);
}

bool ArchiveWriter::WriteString(const std::string& text) {
    // 0xFFFFFFFF as a 32-bit length announces a wider length in other
    // readers, so the longest text we can write is one byte shorter.
    if (text.size() >= 0xFFFFFFFFu) {
        // Nothing is appended, so the bytes already written stay well formed.
        failed_ = true;
        return false;
    }
    WriteLengthPrefix(static_cast<uint32_t>(text.size()));
    bytes_ += text;
    return true;
}

// ---- reader ----------------------------------------------------------------

ArchiveReader::ArchiveReader(std::string bytes) : bytes_(std::move(bytes)) {}

bool ArchiveReader::Fail() {
    failed_ = true;
    return false;
}

bool ArchiveReader::ReadLittleEndian(int byteCount, uint64_t& value) {
    // A failed reader stays failed, so no later field is read from a wrong position.
    if (failed_ || Remaining() < static_cast<size_t>(byteCount)) return Fail();
    value = 0;
    for (int i = 0; i < byteCount; ++i)
        value |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[position_ + size_t(i)]))
                 << (8 * i);
    position_ += static_cast<size_t>(byteCount);
    return true;
}

bool ArchiveReader::ReadInt32(int32_t& value) {
    uint64_t raw = 0;
    if (!ReadLittleEndian(4, raw)) return false;
    // The cast through uint32_t restores negative values from their bit pattern.
    value = static_cast<int32_t>(static_cast<uint32_t>(raw));
    return true;
}

bool ArchiveReader::ReadInt64(int64_t& value) {
    uint64_t raw = 0;
    if (!ReadLittleEndian(8, raw)) return false;
    value = static_cast<int64_t>(raw);
    return true;
}

bool ArchiveReader::ReadUInt64(uint64_t& value) {
    return ReadLittleEndian(8, value);
}

bool ArchiveReader::ReadBytes(size_t count, std::string& bytes) {
    if (failed_ || Remaining() < count) return Fail();
    // Copies `count` bytes from the current position; the size was checked just above.
    bytes.assign(bytes_, position_, count);
    position_ += count;
    return true;
}

// The prefix alone, after any wide marker has been taken off.
bool ArchiveReader::ReadLength(uint32_t& length) {
    uint64_t raw = 0;
    if (!ReadLittleEndian(1, raw)) return false;
    if (raw < kLongPrefix) {
        length = static_cast<uint32_t>(raw);
        return true;
    }
    if (!ReadLittleEndian(2, raw)) return false;
    // FF FE FF is allowed only before the prefix, where ReadString has already taken it off.
    if (raw == kWideMarker) return Fail(); // a second marker: damaged
    if (raw < kWordEscape) {
        length = static_cast<uint32_t>(raw);
        return true;
    }
    if (!ReadLittleEndian(4, raw)) return false;
    // A 32-bit length is not checked here; ReadBytes or ReadWideText compares it with what is
    // left.
    length = static_cast<uint32_t>(raw);
    return true;
}

bool ArchiveReader::ReadWideText(uint32_t characterCount, std::string& text) {
    std::string utf16;
    // Checked before any allocation, so a damaged length cannot make the reader allocate a huge
    // string.
    if (Remaining() / 2 < characterCount) return Fail();
    if (!ReadBytes(static_cast<size_t>(characterCount) * 2, utf16)) return false;
    text = Utf16LeToUtf8(utf16);
    return true;
}

bool ArchiveReader::ReadString(std::string& text) {
    // The three bytes are only peeked at. A narrow prefix can never start FF FE FF, because the
    // writer puts 0xFFFE into the 32-bit form.
    bool wide = Remaining() >= 3 && static_cast<uint8_t>(bytes_[position_]) == 0xFF &&
                static_cast<uint8_t>(bytes_[position_ + 1]) == 0xFE &&
                static_cast<uint8_t>(bytes_[position_ + 2]) == 0xFF;
    // On a reader that has already failed, the position stays put and ReadLength fails.
    if (wide && !failed_) position_ += 3;
    uint32_t length = 0;
    if (!ReadLength(length)) return false;
    // In the wide form, the length counts 16-bit units, so FF FE FF 03 is followed by 6 bytes.
    if (wide) return ReadWideText(length, text);
    return ReadBytes(length, text);
}

std::string Utf16LeToUtf8(const std::string& utf16) {
    // An odd trailing byte is dropped by the halving.
    std::u16string units(utf16.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<uint8_t>(utf16[2 * i]) |
                                         static_cast<uint8_t>(utf16[2 * i + 1]) << 8);
    // Utf16ToUtf8 replaces unpaired surrogates.
    return Utf16ToUtf8(units.data(), units.size());
}

} // namespace kestor
