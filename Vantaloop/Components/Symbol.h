#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace vl {

// One of our own line symbols (":/Symbols/<name>.svg"), drawn `side` device-independent
// pixels square in one colour, for a screen of the given pixel ratio. Null when the symbol
// does not exist.
QPixmap symbolPixmap(const QString& name, int side, const QColor& color, qreal devicePixelRatio = 1.0);

} // namespace vl
