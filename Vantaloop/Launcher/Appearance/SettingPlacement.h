#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace vl::settingplacement {

// Where the launcher's settings window goes so that the launcher it previews stays clear of
// it: beside the launcher on the side with room (right first), vertically centred on it and
// kept on the screen's visible area. Without room on either side, on the side with more.
QPoint besideLauncher(const QRect& launcher, const QSize& settings, const QRect& available);

} // namespace vl::settingplacement
