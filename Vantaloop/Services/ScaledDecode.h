#pragma once

#include <QImage>
#include <QSize>

class QImageReader;

namespace vl::scaleddecode {

// Reads the reader's picture at `size` (as is when `size` is not valid). Formats that can
// shrink while they decode do so; a 1-bit picture is read whole and then scaled smoothly, since
// Qt's PNG reader loses it when asked for another size (its transparency and pixels come out
// as one colour or as noise).
QImage read(QImageReader& reader, QSize size);

} // namespace vl::scaleddecode
