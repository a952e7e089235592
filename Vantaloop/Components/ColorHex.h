#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace vl {

// "#RRGGBB" or "RGB" (number signs anywhere are dropped, whitespace trimmed) to an opaque sRGB
// colour; nothing for other lengths or text that does not start with a hexadecimal digit.
std::optional<QColor> colorFromHex(const QString& text);

} // namespace vl
