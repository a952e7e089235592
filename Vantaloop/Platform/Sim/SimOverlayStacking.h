#pragma once

#include "Platform/OverlayStacking.h"

#include <QStringList>

#include <atomic>
#include <map>
#include <memory>

namespace vl::sim {

class SimDesktop;

// Overlay stacking on the simulated desktop: remembers which window each overlay stands below
// (logged as "below <own> <target>"), tells frame observers when the desktop reports the
// window's frame changed, reports screen changes from the desktop's change reports, and grabs a
// screen of one colour; windows hold a colour of their own for content reads.
class SimOverlayStacking final : public OverlayStacking {
public:
    explicit SimOverlayStacking(SimDesktop& desktop);

    bool placeBelow(WindowNumber own, WindowNumber target) override;
    Observation observeFrame(WindowNumber target, std::function<void()> handler) override;
    ScreenPixels grabScreen(const QRect& area) override;
    // Kept aside as the window system does: the colour shown now, its pixels read when asked.
    std::function<ScreenPixels()> snapshotScreen(const QRect& area) override;
    // Windows that appeared, went away, moved or were restacked since the desktop last told its
    // observers, compared with what was on screen then.
    Observation observeScreenChanges(std::function<void(const ScreenChange&)> handler) override;
    // The user switches workspaces (told on the main queue, as an X event arrives later).
    void switchWorkspace();
    void watchContent(bool on) override { contentWatched_ = on; }
    // The window's pixels, all of one colour, where no window in front of it stands.
    WindowContent windowContent(WindowNumber window, const std::vector<WindowNumber>& ignore) override;
    bool contentWatched() const { return contentWatched_; }
    // The window draws itself anew in that colour (0xffRRGGBB): told on the main queue as a
    // content change while content is watched, as a Damage report arrives later.
    void drawIn(WindowNumber window, std::uint32_t colour);

    // The window our window was last placed below; 0 when never.
    WindowNumber below(WindowNumber own) const;
    const QStringList& log() const { return log_; }
    // Screen reads (grabs and snapshot reads), on any thread.
    int grabs() const { return reads_->grabs; }
    // Pixel reads of the screen or of a window's content made on the main thread.
    int mainThreadReads() const { return reads_->onMainThread; }
    std::uint32_t screenColor = 0xffc8c8c8; // 0xffRRGGBB

private:
    SimDesktop& desktop_;
    std::map<WindowNumber, WindowNumber> below_;
    QStringList log_;
    struct Reads {
        std::atomic_int grabs = 0;
        std::atomic_int onMainThread = 0;
        void note(bool screen);
    };
    std::shared_ptr<Reads> reads_ = std::make_shared<Reads>();
    ChangeObservers workspaceObservers_;
    ChangeObservers contentObservers_;
    std::vector<ScreenChange> contentChanges_; // told to the content observers, then dropped
    std::map<WindowNumber, std::uint32_t> windowColours_;
    bool contentWatched_ = false;
};

} // namespace vl::sim
