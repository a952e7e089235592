#pragma once

#include <QImage>
#include <QRegion>

namespace vl {

struct ScreenPixels;

// The pixels as an image of their own (a null image when there are none).
QImage toImage(const ScreenPixels& pixels);

// The undimmed picture of a screen for an opaque overlay (no compositor). The screen is read
// while an earlier overlay may still cover it with its own dimmed picture: inside `live` (image
// coordinates) the screen shows real pixels and the grab is taken, elsewhere the earlier still
// stays. Without an earlier still of the same size the grab is taken whole.
QImage composeStill(const QImage& grab, const QImage& earlier, const QRegion& live);

} // namespace vl
