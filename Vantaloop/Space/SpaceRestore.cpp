/*
 * Brings a saved window layout back by running one chain of saved windows per application. start()
 * maps the screens, treats the other windows, places the windows already there and queues the
 * missing ones. Each chain then goes from next() to openMissing(), through wait() and, if no
 * window came, runStrategy(), and back to next() for its following window. One poll timer serves
 * all the waits, and finish() is the single way out, whether the chains are done, the time limit
 * is reached or the user cancels.
 */
#include "Space/SpaceRestore.h"

#include "Base/Debug.h"
#include "Input/Windows/WindowFind.h"
#include "Space/LiveDesktop.h"
#include "Space/OtherWindows.h"
#include "Space/SpaceGeometry.h"
#include "Space/WindowClaims.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace vl {

// The state of one application's run through its missing windows. Chains are held by unique_ptr
// because the map in start() and the continuations of waits keep their addresses while chains_ may
// grow.
struct SpaceRestore::Chain {
    QString appId;
    std::deque<WindowSnapshot> missing;
    WindowSnapshot current;
    // Set when the queue is empty or the run ends; the restore is over once every chain has it.
    bool done = false;
    // The wait for a new window, while one runs.
    bool waiting = false;
    double waitStart = 0;
    double waitTimeout = 0;
    bool seenRunning = false; // the application ran while this saved window was being settled
    // Runs once when the wait ends, with true if a window was found and placed.
    std::function<void(bool)> then;
};

// Relative paths are dropped, since they would resolve against this process's working directory.
// The others are normalized: "/a/b/../c" comes back as "/a/c" if it exists.
QStringList existingPaths(const QStringList& paths, bool foldersOnly) {
    QStringList result;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isAbsolute() || !info.exists() || (foldersOnly && !info.isDir())) continue;
        result.append(QDir::cleanPath(path));
    }
    return result;
}

SpaceRestore::SpaceRestore(SpaceTable space, SpaceRestoreMode mode, WindowSystem& system, AppOpener& opener,
                           Timing timing)
    : space_(std::move(space)), mode_(mode), system_(system), opener_(opener), timing_(timing),
      placement_(system, context_) {}

SpaceRestore::~SpaceRestore() = default;

void SpaceRestore::start() {
    if (started_) return;
    started_ = true;
    context_.sortedCurrentScreens = SpaceGeometry::sortedScreens(system_.screens());
    context_.screenIndexMapping = SpaceGeometry::mapScreens(space_.screens, context_.sortedCurrentScreens);
    for (const auto& [saved, current] : context_.screenIndexMapping)
        context_.validScreenIndices.insert(saved);

    const LiveDesktop desktop = LiveDesktop::read(system_);
    // The desktop was read before this step, so the claims and the shown test below rest on the
    // windows as they were before any was minimized or closed.
    applyRestoreMode(system_, mode_, otherWindows(desktop, space_, context_));
    applyFocusMode(space_.focus);
    // Armed before the first chain runs, so the limit covers every launch and wait that follows.
    limitTimer_ = Clock::shared().singleShot(timing_.timeLimit, [this] {
        Debug::log("Snapshot restore stopped at its time limit");
        finish();
    });

    // Every live window goes to its own saved record first, also to one of a screen that is gone.
    const std::vector<const LiveWindow*> claims = claimOwnWindows(
        space_.windows, desktop.windows(), context_.screenIndexMapping, context_.sortedCurrentScreens);
    for (const LiveWindow* claimed : claims)
        if (claimed) context_.markUsed(claimed->number);

    // Applications in the order of their first saved window; saved order within each.
    std::map<QString, Chain*> byApp;
    for (qsizetype i = 0; i < space_.windows.size(); ++i) {
        const WindowSnapshot& window = space_.windows[i];
        // Tested before a chain is made: an application whose windows were all on unmatched
        // screens gets no chain and holds nothing up.
        if (!context_.validScreenIndices.count(window.screenIndex)) continue;
        // A reference into the map: a new application starts as null, and the assignment below
        // fills its entry.
        Chain*& chain = byApp[window.bundleIdentifier];
        if (!chain) {
            chains_.push_back(std::make_unique<Chain>());
            chain = chains_.back().get();
            chain->appId = window.bundleIdentifier;
        }
        // claims runs parallel to space_.windows, with null where no live window was claimed.
        if (const LiveWindow* claimed = claims[size_t(i)]) {
            placement_.place(*claimed, window);
            continue;
        }
        // An application that shows windows only has them placed; it is not asked for more.
        const bool shown = !WindowFind::isFileManager(window.bundleIdentifier) &&
                           !desktop.windowsOf(window.bundleIdentifier).empty();
        // With two saved windows and one live window claimed for the first, the second is not
        // queued; with no live window both are. The file manager's unclaimed windows are queued in
        // either case, because it can be asked to show their folders.
        if (!shown) chain->missing.push_back(window);
    }
    // A chain that needs no waiting runs to its end inside next(), which can finish the whole
    // restore within this loop.
    for (size_t i = 0; i < chains_.size() && !finished_; ++i)
        next(*chains_[i]);
    // Without any chain the loop calls nothing, and this call is what ends the run.
    checkFinished();
}

// Takes up the chain's next missing window, or marks the chain done when none is left.
void SpaceRestore::next(Chain& chain) {
    if (finished_) return;
    chain.waiting = false;
    updateWaitingFor();
    if (chain.missing.empty()) {
        chain.done = true;
        checkFinished();
        return;
    }
    const WindowSnapshot window = chain.missing.front();
    chain.missing.pop_front();
    openMissing(chain, window);
}

void SpaceRestore::openMissing(Chain& chain, const WindowSnapshot& window) {
    chain.current = window;
    // The id comes from stored data: it may only ever name an installed desktop entry.
    if (!AppOpener::isValidAppId(window.bundleIdentifier)) return next(chain);
    const LiveDesktop desktop = LiveDesktop::read(system_);
    const QString& id = window.bundleIdentifier;
    // Set afresh for each window, so that a quit during an earlier one does not count against this
    // one.
    chain.seenRunning = desktop.isRunning(id);
    // After a wait that found nothing, the attempts start from the first. If the wait ended
    // because the application quit, runStrategy() stops at its running test and goes on to the
    // next window.
    const auto afterLaunch = [this, &chain](bool found) {
        if (found)
            next(chain);
        else
            runStrategy(chain, 0);
    };

    if (!desktop.isRunning(id)) {
        // A refused launch gives up this window without trying the other attempts.
        if (!opener_.launch(id, existingPaths(window.projectPaths))) return next(chain);
        return wait(chain, timing_.launchWait, afterLaunch);
    }
    if (WindowFind::isFileManager(id)) {
        if (placement_.matchAndPlace(desktop, window)) return next(chain);
        const QStringList folders = existingPaths(window.projectPaths, true);
        if (!folders.isEmpty() && opener_.showFolders(folders))
            return wait(chain, timing_.launchWait, afterLaunch);
        return runStrategy(chain, 0);
    }
    // Starting the application for an earlier window may have opened several; one that fits is
    // placed without asking for another.
    if (!desktop.windowsOf(id).empty()) {
        if (placement_.matchAndPlace(desktop, window)) return next(chain);
        return runStrategy(chain, 0);
    }
    // Running without windows: a single-instance application opens the documents in a window.
    const QStringList paths = existingPaths(window.projectPaths);
    if (!paths.isEmpty() && opener_.launch(id, paths)) return wait(chain, timing_.launchWait, afterLaunch);
    runStrategy(chain, 0);
}

// An attempt that fails moves on to the following one at once; one that succeeds gets a wait
// first. With strategyWait at 2.0, four successful attempts that bring no window take about 8
// seconds.
void SpaceRestore::runStrategy(Chain& chain, int index) {
    if (finished_) return;
    for (; index < int(Strategy::count); ++index) {
        const LiveDesktop desktop = LiveDesktop::read(system_);
        // An application that quit gets no more attempts, keystrokes least of all.
        if (chain.seenRunning && !desktop.isRunning(chain.appId)) break;
        if (!attempt(chain, Strategy(index), desktop)) continue;
        return wait(chain, timing_.strategyWait, [this, &chain, index](bool found) {
            if (found)
                next(chain);
            else
                runStrategy(chain, index + 1);
        });
    }
    next(chain);
}

bool SpaceRestore::attempt(Chain& chain, Strategy strategy, const LiveDesktop& desktop) {
    const QString& id = chain.appId;
    switch (strategy) {
    case Strategy::activate: {
        const auto windows = desktop.windowsOf(id);
        if (windows.empty()) return false;
        // Never by switching the user's desktop: the window comes to the user.
        if (!windows.front()->onCurrentDesktop) system_.moveToCurrentDesktop(windows.front()->number);
        return system_.raiseWindow(windows.front()->number);
    }
    case Strategy::startEntry:
        return opener_.launch(id, {});
    case Strategy::newWindowAction:
        return opener_.hasNewWindowAction(id) && opener_.launchNewWindowAction(id);
    case Strategy::newWindowShortcut: {
        // Only into a window verified as active and belonging to this application.
        const WindowNumber active = system_.activeWindow();
        const auto info = active ? system_.window(active) : std::nullopt;
        if (!info || !info->pid || !desktop.ownsPid(id, *info->pid)) return false;
        return system_.postNewWindowShortcut(active);
    }
    // Only marks the end of the list; runStrategy() stops before reaching it.
    case Strategy::count:
        break;
    }
    return false;
}

void SpaceRestore::wait(Chain& chain, double timeout, std::function<void(bool)> then) {
    chain.waiting = true;
    chain.waitStart = Clock::shared().monotonic();
    chain.waitTimeout = timeout;
    chain.then = std::move(then);
    // The window may be there already. The fields above must be set first, since the continuation
    // may run inside this call and begin another wait on the same chain.
    if (checkWait(chain, LiveDesktop::read(system_))) return;
    if (!pollTimer_.isActive())
        pollTimer_ = Clock::shared().repeating(timing_.pollInterval, [this] { poll(); });
    updateWaitingFor();
}

// True when the wait ended (and its continuation ran).
bool SpaceRestore::checkWait(Chain& chain, const LiveDesktop& desktop) {
    const bool running = desktop.isRunning(chain.appId);
    bool ended = false;
    bool found = false;
    // The order matters: a quit application is given up before any matching, and a window that
    // shows up on the very tick of the timeout still counts as found.
    if (chain.seenRunning && !running) {
        ended = true; // the application quit while we waited for it
    } else if (placement_.matchAndPlace(desktop, chain.current)) {
        ended = found = true;
    } else if (Clock::shared().monotonic() - chain.waitStart > chain.waitTimeout) {
        ended = true;
    }
    // Stays false until the application is first seen running, so a slow start is not taken for a
    // quit.
    chain.seenRunning = chain.seenRunning || running;
    if (!ended) return false;
    // Cleared and moved out before the call, because the continuation may call wait() again and
    // set both anew.
    chain.waiting = false;
    auto then = std::move(chain.then);
    then(found);
    return true;
}

void SpaceRestore::poll() {
    if (finished_) return;
    // One read of the desktop serves every application waiting at this tick.
    const LiveDesktop desktop = LiveDesktop::read(system_);
    for (size_t i = 0; i < chains_.size() && !finished_; ++i)
        if (chains_[i]->waiting) checkWait(*chains_[i], desktop);
    // Counted after the loop, since continuations may have begun new waits that still need the
    // timer.
    bool anyWaiting = false;
    for (const auto& chain : chains_)
        anyWaiting = anyWaiting || chain->waiting;
    if (!anyWaiting) pollTimer_.reset();
    updateWaitingFor();
}

void SpaceRestore::checkFinished() {
    if (!started_ || finished_) return;
    for (const auto& chain : chains_)
        if (!chain->done) return;
    finish();
}

void SpaceRestore::cancel() {
    if (!started_ || finished_) return;
    Debug::log("Snapshot restore cancelled by the user");
    finish();
}

void SpaceRestore::finish() {
    if (finished_) return;
    // Set first, so that next(), runStrategy() and poll() do nothing from here on.
    finished_ = true;
    pollTimer_.reset();
    limitTimer_.reset();
    for (auto& chain : chains_) {
        chain->waiting = false;
        // Drops the continuations, so no wait can resume its chain.
        chain->then = nullptr;
        chain->done = true;
    }
    updateWaitingFor();
    // However the run ends, the frames already set are read back (and set once more) first;
    // then the window that was in front comes forward, once.
    placement_.whenSettled([this] {
        // The saved front window is preferred, then the last one shown; when both are zero nothing
        // is raised.
        if (const WindowNumber front = context_.frontWindow ? context_.frontWindow : context_.lastShown)
            system_.raiseWindow(front);
        emit finished();
    });
}

// Names the first waiting application in chain order, by its id if the snapshot has no name for
// it. The signal is sent only when the name changes, so calling this at each tick is cheap.
void SpaceRestore::updateWaitingFor() {
    QString name;
    for (const auto& chain : chains_)
        if (chain->waiting) {
            name = chain->current.appName.isEmpty() ? chain->appId : chain->current.appName;
            break;
        }
    if (name == waitingFor_) return;
    waitingFor_ = name;
    emit waitingForChanged(name);
}

// Meaningful once start() has filled the valid indices.
QList<ScreenInfo> SpaceRestore::skippedScreens() const {
    QList<ScreenInfo> skipped;
    for (const ScreenInfo& screen : space_.screens)
        if (!context_.validScreenIndices.count(screen.screenIndex)) skipped.append(screen);
    return skipped;
}

} // namespace vl
