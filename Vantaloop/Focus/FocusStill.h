#pragma once

#include <QImage>
#include <QRegion>

namespace vl {

struct ScreenPixels;

// The pixels as an image of their own (a null image when there are none).
QImage toImage(const ScreenPixels& pixels);

// The undimmed picture of a screen for an opaque overlay (no compositor). The screen is read
// while an earlier overlay may still cover it with its own dimmed picture: inside `live` (image
// coordinates) the screen shows real pixels and the grab (`part`, standing at `at` in the
// picture) is taken, elsewhere the earlier still stays. Without an earlier still the grab is
// the whole picture; without a grab the earlier still stays as it is.
QImage composeStill(const QImage& part, QPoint at, const QImage& earlier, const QRegion& live);

} // namespace vl
