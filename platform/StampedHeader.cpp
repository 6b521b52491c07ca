/*
 * Builds the expected header for a kind of stamped file in one place, so writing emits exactly
 * those bytes and reading accepts a file only when its bytes match them one for one.
 */
#include "platform/StampedHeader.h"

#include "platform/ArchiveEncoding.h"

namespace kestor {

const StampIdentifier kSettingsStateStamp = {0x82, 0x6B, 0xE8, 0xDE, 0xEE, 0x7F, 0x0B, 0x4B,
                                             0x86, 0xB1, 0xBB, 0x74, 0xAD, 0x7C, 0xCE, 0xF8};

const StampIdentifier kAlbumHistoryStamp = {0x6D, 0xDD, 0x17, 0x61, 0x6F, 0x67, 0x75, 0x44,
                                            0x85, 0x01, 0x8C, 0x8B, 0xF8, 0x5B, 0x6E, 0x11};

std::string StampedHeader(const StampIdentifier& identifier) {
    std::string header(identifier.begin(), identifier.end());
    // Takes the lowest byte first, so the version comes out little-endian whatever the host's byte
    // order is.
    for (int i = 0; i < 4; ++i)
        header += static_cast<char>((kStampedHeaderVersion >> (8 * i)) & 0xFF);
    // The 16 identifier bytes plus 4 version bytes make 20, which are padded with zeros out to the
    // full 140.
    header.resize(kStampedHeaderSize, '\0');
    return header;
}

void WriteStampedHeader(ArchiveWriter& writer, const StampIdentifier& identifier) {
    writer.WriteBytes(StampedHeader(identifier));
}

bool ReadStampedHeader(ArchiveReader& reader, const StampIdentifier& identifier) {
    std::string header;
    if (!reader.ReadBytes(kStampedHeaderSize, header)) return false;
    return header == StampedHeader(identifier);
}

} // namespace kestor
