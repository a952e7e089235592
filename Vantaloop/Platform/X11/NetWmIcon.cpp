/*
 * Walks the images packed one after another in an icon property and copies out the one whose width
 * suits best.
 */
#include "Platform/X11/NetWmIcon.h"

namespace vl::x11 {

std::optional<IconPixels> pickNetWmIcon(const std::uint32_t* words, std::size_t count, int side) {
    std::size_t bestAt = 0;
    int bestWidth = 0, bestHeight = 0;
    bool found = false;
    std::size_t at = 0;
    while (words && count - at >= 2) {
        const std::uint32_t width = words[at], height = words[at + 1];
        if (width == 0 || height == 0 || width > std::uint32_t(kMaxIconSide) ||
            height > std::uint32_t(kMaxIconSide))
            break; // nothing sound follows a broken header
        const std::size_t pixels = std::size_t(width) * height;
        // Compared with what is left, so no read passes the end; images found before a cut-off one
        // still count.
        if (count - at - 2 < pixels) break;
        const int w = int(width), h = int(height);
        // Prefer the smallest image at least `side` wide; else the largest one.
        const bool better = !found || (bestWidth < side ? w > bestWidth : (w >= side && w < bestWidth));
        // With side 48 and widths 16, 128, 64, 32: 16 is taken first, 128 replaces it, then 64,
        // and 32 is refused.
        if (better) {
            found = true;
            bestAt = at + 2;
            bestWidth = w;
            bestHeight = h;
        }
        at += 2 + pixels;
    }
    if (!found) return std::nullopt;
    IconPixels icon;
    icon.width = bestWidth;
    icon.height = bestHeight;
    icon.argb.assign(words + bestAt, words + bestAt + std::size_t(bestWidth) * bestHeight);
    return icon;
}

} // namespace vl::x11
