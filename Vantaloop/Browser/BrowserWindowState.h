#pragma once

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace vl {

// The browser window's frame as stored in a link's window state: "x,y,width,height" in
// global coordinates (top-left origin, y downwards), each number the shortest text that
// reads back to the same double, whole numbers with ".0".
namespace BrowserWindowState {

inline constexpr double minimumWidth = 400;
inline constexpr double minimumHeight = 300;
inline constexpr double defaultWidth = 1000;
inline constexpr double defaultHeight = 800;
// At most this share of the work area's width and height for a window with no stored frame.
inline constexpr double defaultShare = 0.85;

QString format(const QRectF& frame);
// Four finite numbers after dropping empty pieces, each read completely; the frame must be
// at least the minimum size. Nothing otherwise.
std::optional<QRectF> parse(const QString& text);
// The stored frame when its centre lies in one of the visible frames, else the default frame
// centred in the main screen's visible frame; nothing without a main screen.
std::optional<QRectF> frameFor(const std::optional<QString>& text, const std::vector<QRectF>& visibleFrames,
                               const std::optional<QRectF>& mainVisibleFrame);
QRectF defaultFrame(const QRectF& mainVisibleFrame);
// The frame shrunk to the visible frame and moved inside it.
QRectF fitted(const QRectF& frame, const QRectF& visibleFrame);

} // namespace BrowserWindowState
} // namespace vl
