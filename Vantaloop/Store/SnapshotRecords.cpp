/*
 * Defines equality and hashing for the snapshot records so that equal values get equal hashes.
 * Both sides normalize rectangles first, and each hash passes its seed on from field to field. A
 * hash must not take in a field that its comparison ignores, or equal records could land in
 * different buckets.
 */
#include "Store/SnapshotRecords.h"

#include <QHash>

namespace vl {

namespace {

// -0.0 + 0.0 is +0.0, so minus zero hashes like zero.
size_t hashCoordinate(double value, size_t seed) {
    return ::qHash(value + 0.0, seed);
}

// Compares exactly, whereas QRectF's own == allows a small tolerance that could call rectangles
// equal although their hashes differ. For example, x 10 with width -4 normalizes to x 6 with width
// 4, and equals a rectangle given that way.
bool sameNormalizedRect(const QRectF& a, const QRectF& b) {
    const QRectF na = a.normalized();
    const QRectF nb = b.normalized();
    return na.x() == nb.x() && na.y() == nb.y() && na.width() == nb.width() && na.height() == nb.height();
}

} // namespace

size_t rectHash(const QRectF& rect, size_t seed) {
    const QRectF n = rect.normalized();
    seed = hashCoordinate(n.x(), seed);
    seed = hashCoordinate(n.y(), seed);
    seed = hashCoordinate(n.width(), seed);
    return hashCoordinate(n.height(), seed);
}

bool operator==(const ScreenInfo& a, const ScreenInfo& b) {
    return a.screenIndex == b.screenIndex && sameNormalizedRect(a.frame, b.frame) &&
           a.isPrimary == b.isPrimary;
}

bool operator==(const WindowSnapshot& a, const WindowSnapshot& b) {
    return a.bundleIdentifier == b.bundleIdentifier && a.appName == b.appName &&
           sameNormalizedRect(a.relativeFrame, b.relativeFrame) && a.screenIndex == b.screenIndex &&
           a.isMinimized == b.isMinimized && a.title == b.title && a.projectPaths == b.projectPaths;
}

size_t qHash(const ScreenInfo& screen, size_t seed) {
    seed = ::qHash(screen.screenIndex, seed);
    seed = rectHash(screen.frame, seed);
    return ::qHash(screen.isPrimary, seed);
}

size_t qHash(const WindowSnapshot& window, size_t seed) {
    seed = ::qHash(window.bundleIdentifier, seed);
    seed = ::qHash(window.appName, seed);
    seed = rectHash(window.relativeFrame, seed);
    seed = ::qHash(window.screenIndex, seed);
    seed = ::qHash(window.isMinimized, seed);
    // Hashing the presence first keeps a missing title apart from an empty one, which == also
    // treats as different.
    seed = ::qHash(window.title.has_value(), seed);
    if (window.title) seed = ::qHash(*window.title, seed);
    seed = ::qHash(window.projectPaths.size(), seed);
    for (const QString& path : window.projectPaths)
        seed = ::qHash(path, seed);
    return seed;
}

} // namespace vl
