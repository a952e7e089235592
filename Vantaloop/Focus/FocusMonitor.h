#pragma once

#include "Components/FeatureMonitor.h"
#include "Focus/FocusDecision.h"
#include "Focus/FocusWindowFilter.h"

#include <functional>
#include <memory>
#include <vector>

namespace vl {

// The engine of Focus mode: follows the front window of other applications and keeps the
// overlay directly behind it. It reads the window list whenever the desktop reports a change of
// the active window or the stacking, when the front window stops moving, when screens change,
// and once a second as a safety net; a workspace switch takes the overlay down at once; each read runs off
// the main thread and is decided on it. While an excluded application is active it pauses; an excluded front
// window takes the overlay down.
class FocusMonitor final : public FeatureMonitor {
public:
    static FocusMonitor& shared();
    ~FocusMonitor() override;

    void start() override;
    void stop() override;

    // The windows slid to a screen edge, asked on the main thread before each read; until the
    // edge-sliding feature provides them, none.
    using SlidWindowsProvider = std::function<std::vector<SlidWindow>()>;
    void setSlidWindowsProvider(SlidWindowsProvider provider);
    // Where a read runs; by default on a worker thread of its own. Tests run it in place.
    using Executor = std::function<void(std::function<void()> work)>;
    void setExecutor(Executor executor);

    // Reads the window list now (a read already running is followed by one more).
    void refresh();

    const FocusDecisionState& state() const { return state_; }
    bool isPaused() const { return state_.paused; }
    // Reads decided since the start (tests and benchmarks wait on it).
    int completedReads() const { return completedReads_; }

    static constexpr double safetyNetInterval = 1.0;
    // A moved front window is followed once it has been still this long.
    static constexpr double moveSettleDelay = 0.15;
    // After a workspace switch the window list is read once the new workspace has drawn itself.
    static constexpr double workspaceSettleDelay = 0.15;

private:
    struct Run;
    struct Read;
    FocusMonitor();
    void handleRead(const Read& read);
    void handleActiveApplication(const Read& read);
    void bringForward(const WindowData& window);
    void watchFrontFrame(const WindowData& window);
    void handleScreenChange(const struct ScreenChange& change);

    std::shared_ptr<Run> run_;
    FocusDecisionState state_;
    SlidWindowsProvider slidWindows_;
    Executor executor_;
    int completedReads_ = 0;
};

} // namespace vl
