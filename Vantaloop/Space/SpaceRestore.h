#pragma once

#include "Base/Clock.h"
#include "Platform/AppOpener.h"
#include "Space/RestorationContext.h"
#include "Space/SpaceTypes.h"
#include "Space/WindowPlacement.h"
#include "Store/SpaceTable.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace vl {

class LiveDesktop;

// How long a restore waits, in seconds.
struct RestoreTiming {
    double launchWait = 60.0;  // after starting an application or opening its documents
    double strategyWait = 2.0; // after each reopen attempt
    double pollInterval = 0.1;
    double timeLimit = 120.0; // the whole restore
};

// One restore of a snapshot, from the screen mapping to the moment every application is
// settled. The other windows are minimized or closed and the Focus mode applied first; then
// each application places the windows it shows and brings back the missing ones, one after
// the other, each through a fixed list of attempts with a wait for a new window after each.
// Applications run side by side; the whole restore ends after `timeLimit` at the latest,
// whatever the applications do. Main thread; time from the shared clock.
class SpaceRestore final : public QObject {
    Q_OBJECT
public:
    using Timing = RestoreTiming;

    SpaceRestore(SpaceTable space, SpaceRestoreMode mode, WindowSystem& system, AppOpener& opener,
                 Timing timing = Timing());
    ~SpaceRestore() override;

    void start();
    // The user gives up: nothing more is started or waited for.
    void cancel();
    // True from the moment the run stops (settled, time limit, cancel); `finished` follows
    // once the frames set so far have been read back.
    bool isFinished() const { return finished_; }
    const RestorationContext& context() const { return context_; }
    // The saved screens that no current screen matched; their windows are left out.
    QList<ScreenInfo> skippedScreens() const;
    // The name of the application the run waits for a window of; empty while it waits for none.
    const QString& waitingFor() const { return waitingFor_; }

signals:
    // Once, after the run stopped and its frames were read back.
    void finished();
    void waitingForChanged(const QString& appName);

private:
    struct Chain;
    enum class Strategy { activate, startEntry, newWindowAction, newWindowShortcut, count };

    void next(Chain& chain);
    void openMissing(Chain& chain, const WindowSnapshot& window);
    void runStrategy(Chain& chain, int index);
    bool attempt(Chain& chain, Strategy strategy, const LiveDesktop& desktop);
    void wait(Chain& chain, double timeout, std::function<void(bool found)> then);
    bool checkWait(Chain& chain, const LiveDesktop& desktop);
    void poll();
    void checkFinished();
    void finish();
    void updateWaitingFor();

    SpaceTable space_;
    SpaceRestoreMode mode_;
    WindowSystem& system_;
    AppOpener& opener_;
    Timing timing_;
    RestorationContext context_;
    WindowPlacement placement_;
    std::vector<std::unique_ptr<Chain>> chains_;
    TimerHandle pollTimer_;
    TimerHandle limitTimer_;
    bool started_ = false;
    bool finished_ = false;
    QString waitingFor_;
};

// The saved paths that exist now, in their stored order; only absolute paths count.
QStringList existingPaths(const QStringList& paths, bool foldersOnly = false);

} // namespace vl
