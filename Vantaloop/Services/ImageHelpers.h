#pragma once

#include <QIcon>
#include <QImage>

namespace vl {

// The app's own icon from its resources ("AppIcon"); a null icon when it is missing.
QIcon appIconImage();

// The image drawn at exactly width x height, stretched when the proportions differ.
// An image already of that size is returned as it is, without a copy.
QImage resized(const QImage& image, int width, int height);

} // namespace vl
