#pragma once

#include "Platform/OverlayStacking.h"

#include <QStringList>

#include <map>

namespace vl::sim {

class SimDesktop;

// Overlay stacking on the simulated desktop: remembers which window each overlay stands below
// (logged as "below <own> <target>"), tells frame observers when the desktop reports the
// window's frame changed, reports screen changes from the desktop's change reports, and grabs a
// screen of one colour.
class SimOverlayStacking final : public OverlayStacking {
public:
    explicit SimOverlayStacking(SimDesktop& desktop);

    bool placeBelow(WindowNumber own, WindowNumber target) override;
    Observation observeFrame(WindowNumber target, std::function<void()> handler) override;
    ScreenPixels grabScreen(const QRect& area) override;
    // Windows that appeared, went away, moved or were restacked since the desktop last told its
    // observers, compared with what was on screen then.
    Observation observeScreenChanges(std::function<void(const ScreenChange&)> handler) override;
    // The user switches workspaces (told on the main queue, as an X event arrives later).
    void switchWorkspace();

    // The window our window was last placed below; 0 when never.
    WindowNumber below(WindowNumber own) const;
    const QStringList& log() const { return log_; }
    int grabs() const { return grabs_; }
    std::uint32_t screenColor = 0xffc8c8c8; // 0xffRRGGBB

private:
    SimDesktop& desktop_;
    std::map<WindowNumber, WindowNumber> below_;
    QStringList log_;
    int grabs_ = 0;
    ChangeObservers workspaceObservers_;
};

} // namespace vl::sim
