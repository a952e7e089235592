#pragma once

#include "Store/SnapshotRecords.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace vl::SnapshotJson {

// The JSON text of the spaces.screens and spaces.windows columns: compact arrays of
// objects keyed by the field names, rectangles as [[x, y], [width, height]].
// Encoding fails (none) for a rectangle holding a number that is not finite.
std::optional<QByteArray> encodeScreens(const QList<ScreenInfo>& screens);
std::optional<QByteArray> encodeWindows(const QList<WindowSnapshot>& windows);

// Strict decoding: a missing required key, a value of the wrong JSON type, a fraction
// where an integer belongs or a null in a required key makes the whole column fail.
std::optional<QList<ScreenInfo>> decodeScreens(const QByteArray& text);
std::optional<QList<WindowSnapshot>> decodeWindows(const QByteArray& text);

} // namespace vl::SnapshotJson
