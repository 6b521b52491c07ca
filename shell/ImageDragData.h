#pragma once
// The data of a drag of thumbnails: a 32-bit count followed by that many
// 32-bit indices into the browsed folder's file names, little-endian. It names
// pictures of this program's own folder list, so only our windows accept it.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace kestor {

extern const QString kImageIndicesMimeType; // "application/x-kestor-image-indices"

QByteArray EncodeImageIndices(const std::vector<size_t>& indices);

// The indices of a block; none when the block is shorter than its count says
// or the count is absurd (more indices than bytes could hold).
std::optional<std::vector<size_t>> DecodeImageIndices(const QByteArray& block);

} // namespace kestor
