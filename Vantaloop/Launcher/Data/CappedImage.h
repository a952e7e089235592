#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vl::cappedimage {

// Pictures that come from outside (the chosen background, web icons) are refused past these
// limits rather than read or decoded.
inline constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
inline constexpr int kMaxSide = 16384;
// Memory one decoded picture may take: an 8,192 px square at 32 bits. A picture within the
// side limit that needs more is refused as too large too.
inline constexpr int kAllocationLimitMB = 256;
// Web icons are shown at a few dozen pixels: they get a quarter of that.
inline constexpr int kIconAllocationLimitMB = 64;

enum class Outcome { decoded, missing, tooLarge, notAnImage };

struct Result {
    QImage image; // null unless decoded
    Outcome outcome = Outcome::missing;
};

// Reads and decodes a picture file under the limits, looking at the header's size before
// decoding. A picture larger than needed to cover `cover` (when valid) is decoded at the size
// that just covers it, aspect kept. Blocking: for workers.
Result decodeFile(const QString& path, QSize cover = {});
// The same for bytes already in memory (a fetched or stored icon).
Result decodeBytes(const QByteArray& bytes, int allocationLimitMB = kAllocationLimitMB, QSize cover = {});

} // namespace vl::cappedimage
