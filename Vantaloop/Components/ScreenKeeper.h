#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

class QWidget;

namespace vl {

// Keeps every shown window of ours whole on a screen when the screens change: a monitor
// unplugged, added, moved or given another resolution. A window left partly or wholly off the
// screens is moved, and shrunk when it is larger (below a set size too), onto one of them; a sheet moves with
// its parent. Left alone: hidden windows (each is placed when it shows), menus and tooltips, which close,
// overlays that let the clicks through, which follow the screens themselves, and tray icons, which the tray
// host places.
class ScreenKeeper final : public QObject {
    Q_OBJECT
public:
    // The app's one keeper, following Qt's screen list; made at start.
    static ScreenKeeper& install();
    // That keeper, once made (tests without it: none).
    static ScreenKeeper* installed();

    // Tests make their own and call screensChanged() after changing the desktop's screens.
    ScreenKeeper();

    // Places the windows against the window system's screens now.
    void screensChanged();

    // A screen in our windows' points: its whole frame and the part left by panels.
    struct Area {
        QRectF frame;
        QRectF visible;
    };
    // Where a window frame goes so that it lies whole on one of `screens`; nothing when it does
    // already, or there is no screen. `before`: the screens' frames before the change, which say
    // where on its old screen the window was; `pointer`: where the pointer is, when on a screen.
    // A window whose screen is still there stays on it, moved in from its edges; one whose screen
    // went, or changed, goes to the screen under the pointer (else the one it overlaps most, else
    // the first) at the same place relative to the screen.
    static std::optional<QRectF> placedWhole(const QRectF& frame, const std::vector<Area>& screens,
                                             const std::vector<QRectF>& before,
                                             const std::optional<QPointF>& pointer);

    // Whether the keeper places this top-level window.
    static bool keeps(const QWidget& window);

signals:
    // The windows were placed against changed screens: a window that fits itself to its screen
    // does so now.
    void screensPlaced();

private:
    void scheduleCheck();

    std::vector<QRectF> before_;
    bool scheduled_ = false;
};

} // namespace vl
