#pragma once
// The 140-byte header that opens Kestor's binary state files: a 16-byte
// identifier naming the file's kind, the format version 0x00100000 as a
// little-endian 32-bit number, then 120 zero bytes. A file is accepted only
// when its first 140 bytes equal the expected header exactly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kestor {

class ArchiveReader;
class ArchiveWriter;

using StampIdentifier = std::array<uint8_t, 16>;

constexpr size_t kStampedHeaderSize = 140;
constexpr uint32_t kStampedHeaderVersion = 0x00100000;

// "wstate.dat", the saved album settings.
extern const StampIdentifier kSettingsStateStamp;
// "whistory.dat", the album history.
extern const StampIdentifier kAlbumHistoryStamp;

// The 140 header bytes for files of the given kind.
std::string StampedHeader(const StampIdentifier& identifier);

void WriteStampedHeader(ArchiveWriter& writer, const StampIdentifier& identifier);

// Reads 140 bytes; true only when they all arrived and equal the header.
bool ReadStampedHeader(ArchiveReader& reader, const StampIdentifier& identifier);

} // namespace kestor
