/*
 * Packs a list of thumbnail row indices into a byte block for the drag MIME type and reads it
 * back. The block is a count word followed by one word per index, each written lowest byte first
 * by AppendUint32 and rebuilt by ReadUint32.
 */
#include "shell/ImageDragData.h"

#include <cstdint>

namespace kestor {

const QString kImageIndicesMimeType = QStringLiteral("application/x-kestor-image-indices");

namespace {

// Writes the four bytes of value lowest first, so a block reads the same whatever the host's byte
// order.
void AppendUint32(QByteArray& block, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        block.append(static_cast<char>((value >> shift) & 0xFF));
}

uint32_t ReadUint32(const QByteArray& block, qsizetype at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(block[at + i])) << (8 * i);
    return value;
}

} // namespace

QByteArray EncodeImageIndices(const std::vector<size_t>& indices) {
    QByteArray block;
    block.reserve(static_cast<qsizetype>(4 + 4 * indices.size()));
    AppendUint32(block, static_cast<uint32_t>(indices.size()));
    for (size_t index : indices)
        AppendUint32(block, static_cast<uint32_t>(index));
    return block;
}

std::optional<std::vector<size_t>> DecodeImageIndices(const QByteArray& block) {
    if (block.size() < 4) return std::nullopt;
    const uint64_t count = ReadUint32(block, 0);
    // A count of 3 needs 4 + 12 = 16 bytes. The sum is done in 64 bits so a count near 2^32 cannot
    // wrap, and bytes past the last index are ignored.
    if (static_cast<uint64_t>(block.size()) < 4 + 4 * count) return std::nullopt;
    std::vector<size_t> indices;
    indices.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
        indices.push_back(ReadUint32(block, static_cast<qsizetype>(4 + 4 * i)));
    return indices;
}

} // namespace kestor
