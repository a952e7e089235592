#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <optional>

namespace vl {

class SwiftMouseOverlayView;

// The click-through window that shows a stroke over the screen where it began. Built at the
// first stroke and reused; a screen change drops it (and builds it again when it was showing).
// With a compositor it is a translucent layer over the screen; without one it cannot be
// translucent, so it is shaped to the outline of the line drawn so far.
class SwiftMouseOverlayWin final : public QObject {
    Q_OBJECT
public:
    static SwiftMouseOverlayWin& shared();
    SwiftMouseOverlayWin();
    ~SwiftMouseOverlayWin() override;

    // Places the window over the screen holding the point (global top-left coordinates; the
    // screen under the pointer without one) and begins a new stroke there.
    void show(std::optional<QPointF> start);
    // The next point of the stroke, in global coordinates.
    void addPoint(QPointF point);
    // Orders the window out; it is kept for the next stroke.
    void hide();

    // Whether a window (by its id) is the overlay; from any thread, never waiting.
    static bool isOwnWindow(std::uint64_t windowId);

    QWidget* window() const;
    SwiftMouseOverlayView* view() const { return view_; }
    bool isVisible() const;
    bool isShaped() const { return shaped_; }

private:
    void createWindow(const QRect& screen);
    void dropWindow();
    void screensChanged();
    // Shapes the window to the line: anew for a new stroke, else by the last piece.
    void reshape(bool fresh);

    QPointer<QWidget> window_;
    SwiftMouseOverlayView* view_ = nullptr;
    QRect screen_;
    bool shaped_ = false;
};

} // namespace vl
