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
// screen of one colour; windows hold a colour of their own for content reads. Input pads take
// the pointer as the server hands it: a press goes to the top pad under it unless a window in
// front of the pad covers the point, and the moves and the release follow that press.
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

    std::unique_ptr<InputPad> createInputPad(const QRect& area,
                                             std::function<void(const PadEvent&)> handler) override;
    struct Pad {
        WindowNumber number = 0;
        QRect area;
        WindowNumber above = 0; // 0: on top of every window
        std::shared_ptr<std::function<void(const PadEvent&)>> handler;
    };
    // The pads there are, bottom to top.
    const std::vector<Pad>& pads() const { return pads_->stack; }
    // The user's button at the point: true when a pad took the press. The moves and the release
    // that follow go to that pad wherever the pointer is; true when one did.
    bool pressPointer(const QPointF& at, int button = 1);
    bool movePointer(const QPointF& at);
    bool releasePointer(const QPointF& at, int button = 1);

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
    // Shared with the pads, which outlive the stacking harmlessly.
    struct Pads {
        std::vector<Pad> stack; // bottom to top
        WindowNumber grabbed = 0;
        WindowNumber next = 0x7f000001; // apart from the desktop's windows
    };
    friend class SimInputPad;
    std::shared_ptr<Pads> pads_ = std::make_shared<Pads>();
    bool deliver(WindowNumber pad, const PadEvent& event);
};

} // namespace vl::sim
