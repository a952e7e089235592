#pragma once

#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

// A small file listing the slid windows with their shown frames, so that windows a crashed
// run left at their edges can be put back at the next start.
namespace vl::SlideRecordFile {

struct Entry {
    std::int32_t pid = 0;
    std::uint32_t wid = 0;
    QRectF showBounds;
};

// Nothing for a missing or unreadable file; malformed entries are skipped.
std::vector<Entry> read(const QString& path);
// An empty list removes the file.
void write(const QString& path, const std::vector<Entry>& entries);

} // namespace vl::SlideRecordFile
