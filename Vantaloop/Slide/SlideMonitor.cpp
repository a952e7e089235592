/*
 * Keeps the list of windows docked at a screen edge, and adds or drops a record when the shortcut
 * is pressed, a window closes or the screens change. A key press reaches handleKeyEvent, which
 * hands the window under the pointer to slideWindow or unslideWindow. Sliding only stores the
 * shown and hidden frames; pointer moves, heard while records exist, drive the actual hiding and
 * revealing. Side tables keyed by a record's address hold its pad, waits and former screen, so
 * they must be cleared along with it. Each change to the list or to a shown frame is followed by
 * writeRecord, which updates the copy read by other threads and the file that start() restores
 * from.
 */
#include "Slide/SlideMonitor.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Components/Toast.h"
#include "Input/InputEventManager.h"
#include "Input/Windows/WindowActivator.h"
#include "Input/Windows/WindowFind.h"
#include "Platform/OverlayStacking.h"
#include "Slide/Slide.h"
#include "Slide/SlideGeometry.h"
#include "Slide/SlideRecordFile.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include <algorithm>

namespace vl {

SlideMonitor& SlideMonitor::shared() {
    static SlideMonitor instance;
    return instance;
}

// The screens read here are the baseline that handleScreenChange compares against until
// addScreenObserver takes a fresh one.
SlideMonitor::SlideMonitor() : recordPath_(defaultRecordPath()) {
    lastScreens_ = WindowSystem::shared()->screens();
}

SlideMonitor::~SlideMonitor() = default;

// Without a data folder the path is empty, which makes writeRecord skip the file and
// restoreFromRecord do nothing.
QString SlideMonitor::defaultRecordPath() {
    const QString folder = AppIdentity::dataFolder();
    return folder.isEmpty() ? QString() : folder + "/slid-windows.json";
}

// The order matters: windows left over from an earlier run are put back before new input can slide
// any, and the old listener is removed so that a second start() does not leave two. The shortcut
// is claimed last because refreshShortcutClaim claims nothing while keyboardListener_ is null.
void SlideMonitor::start() {
    restoreFromRecord();
    relayoutHiddenWindows();
    addScreenObserver();
    removeKeyboardListener();
    QPointer<SlideMonitor> self(this);
    keyboardListener_ = InputEventManager::shared().addKeyboardListener(
        {KeyboardEventType::keyDown}, [self](EventType type, const InputEvent& event) -> const InputEvent* {
            // The QPointer turns null once the monitor is destroyed; the key is then passed on
            // untouched.
            return self ? self->handleKeyEvent(type, event) : &event;
        });
    refreshShortcutClaim();
}

// Listeners go before the windows come back, so that no pointer move or screen change acts on a
// record while restoreAll is emptying the list.
void SlideMonitor::stop() {
    removeScreenObserver();
    removeKeyboardListener();
    stopMouseListener();
    restoreAll();
    recordWriter_.flush(); // the app may end next: the record it leaves lists no window
}

void SlideMonitor::restoreAll() {
    // The local vector keeps the records alive while the tables keyed by their addresses are
    // cleared and show() runs on each. With hiddenWindows_ already empty, the closing writeRecord
    // stores an empty list.
    auto records = std::move(hiddenWindows_);
    hiddenWindows_.clear();
    strips_.clear();
    known_.clear();
    homes_.clear();
    for (const auto& record : records)
        show(record, false);
    // Cleared after the loop, so that waits or move counts left by the show() calls do not outlive
    // the records.
    waits_.clear();
    moveGeneration_.clear();
    hiding_.clear();
    writeRecord();
}

// Applies changed settings to the windows already slid: the pointer delay goes to the input
// manager and each hide frame is recomputed for the current margin. No window is moved here.
void SlideMonitor::relayoutHiddenWindows() {
    InputEventManager::shared().moveDebounceInterval = Slide::delay();
    const double margin = Slide::margin();
    for (const auto& record : hiddenWindows_)
        record->hideBounds = SlideGeometry::hideFrame(record->dockInfo.mainDockArea, record->showBounds,
                                                      screenFrameOf(*record), margin);
}

// A record without a screen falls back to the first one, and to an empty rectangle when there is
// no screen.
QRectF SlideMonitor::screenFrameOf(const HiddenWindow& record) const {
    if (record.screen) return record.screen->frame;
    const auto screens = WindowSystem::shared()->screens();
    return screens.empty() ? QRectF() : screens.front().frame;
}

// ---- shortcut ----

void SlideMonitor::refreshShortcutClaim() {
    // Released first, so that the old key is given up even when one of the checks below returns
    // early.
    shortcutClaim_.reset();
    if (!keyboardListener_) return;
    const auto key = Slide::shortcutKey();
    const auto flags = Slide::shortcutFlags();
    if (key == Slide::noShortcutKey || flags == Slide::noShortcutFlags) return;
    if ((flags & EventFlags::ShortcutModifiers) == 0) return;
    shortcutClaim_ = InputEventManager::shared().claimKey({key, flags & EventFlags::ShortcutModifiers});
}

// Returning the event passes the key on and returning null swallows it. The same key is a toggle:
// it unslides a window that is already recorded and slides one that is not.
const InputEvent* SlideMonitor::handleKeyEvent(EventType type, const InputEvent& event) {
    if (type != EventType::KeyDown || !Slide::isEnabled()) return &event;
    const auto key = Slide::shortcutKey();
    const auto flags = Slide::shortcutFlags();
    if (key == Slide::noShortcutKey || flags == Slide::noShortcutFlags) return &event;
    // A shortcut without a modifier would take a plain key from every application.
    if ((flags & EventFlags::ShortcutModifiers) == 0) return &event;
    // The configured flags must all be down, but extra ones are allowed: a shortcut with Ctrl and
    // Alt also fires with Ctrl, Alt and Shift.
    if (event.keyCode != key || (event.flags & flags) != flags) return &event;
    const auto window = WindowFind::windowUnderMouse();
    if (!window) return &event;
    const bool slid = std::any_of(hiddenWindows_.begin(), hiddenWindows_.end(),
                                  [&](const auto& record) { return record->isSameWindow(*window); });
    if (slid) {
        unslideWindow(*window, false);
        return nullptr;
    }
    // When nothing is slid the key goes on to the application (the grab replays it): the
    // user may have been typing, and the toast has said why nothing moved.
    return slideWindow(*window) ? nullptr : &event;
}

// ---- slide and unslide ----

bool SlideMonitor::slideWindow(const WindowData& window) {
    WindowData data;
    data.pid = window.pid;
    data.wid = window.wid;
    data.app = window.app;
    data.bounds = window.bounds;
    // Looked up only when the caller brought no element. If none is found the slide is refused
    // without a toast.
    data.element = window.element ? window.element : WindowActivator::findAXWindow(window);
    if (!data.element) return false;

    const auto screens = WindowSystem::shared()->screens();
    const auto screen = SlideGeometry::screenFor(data.bounds.center(), screens);
    const QRectF screenFrame = screen ? screen->frame : QRectF();
    std::vector<QRectF> frames;
    for (const auto& s : screens)
        frames.push_back(s.frame);
    // Edges shared with another screen do not count here. With two screens side by side, a window
    // at the right edge of the left screen gets no dock, although its left and bottom edges could
    // still give one.
    const auto dock = SlideGeometry::dockInfo(data.bounds, screenFrame, Slide::distance(),
                                              SlideGeometry::outerEdges(screenFrame, frames));
    if (!dock) {
        // Near an edge all the same when every edge counts: one that leads onto another screen.
        const auto anyEdge = SlideGeometry::dockInfo(data.bounds, screenFrame, Slide::distance());
        // Picks the reason to show: no edge near even with all of them counted, a window reaching
        // both sides, or an edge that leads onto another screen.
        const char* why = !anyEdge                                              ? "slide.message.feasible"
                          : anyEdge->mainDockArea == DockAreaType::leftAndRight ? "slide.message.fullscreen"
                                                                                : "slide.message.shared_edge";
        showToast(why, 3, {}, data.bounds);
        return false;
    }
    // Such a window has no single side to go to, so it gets no record.
    if (dock->mainDockArea == DockAreaType::leftAndRight) {
        showToast("slide.message.fullscreen", 3, {}, data.bounds);
        return false;
    }
    // A window already slid counts as success, and no second record is made for it.
    if (std::any_of(hiddenWindows_.begin(), hiddenWindows_.end(),
                    [&](const auto& record) { return record->isSameWindow(data); }))
        return true;

    auto record = std::make_shared<HiddenWindow>();
    record->windowData = data;
    record->dockInfo = *dock;
    record->screen = screen;
    // The frame to come back to lies inside the screen: a window 400 wide at x -15 on a screen
    // starting at 0 is recorded at x 0, still 400 wide. The window itself is not moved yet.
    record->showBounds = SlideGeometry::clampedFrame(data.bounds, screenFrame);
    record->currentBounds = record->showBounds;
    // The bottom edge is measured at the first hide: window managers differ in how far
    // below the screen they let a window go.
    if (dock->mainDockArea != DockAreaType::bottom)
        record->hideBounds =
            SlideGeometry::hideFrame(dock->mainDockArea, record->showBounds, screenFrame, Slide::margin());
    hiddenWindows_.push_back(record);
    // Tested after the push, so the listener starts when the list goes from empty to one record;
    // removeRecord stops it when the last one goes.
    if (hiddenWindows_.size() == 1) startMouseListener();
    // Written before the window is first moved, so the file already holds the frame to return to
    // if the run ends abruptly.
    writeRecord();

    // Both hooks are checked because calling an empty std::function throws.
    if (browser_.isBrowserWindow && browser_.setDocked && browser_.isBrowserWindow(data.wid))
        browser_.setDocked(data.wid, true);
    if (Slide::showTip()) showToast("vantaloop.struct.feature.slide.title", 1, " " + data.app, data.bounds);
    return true;
}

void SlideMonitor::unslideWindow(const WindowData& window, bool keepInPlace) {
    const auto found = std::find_if(hiddenWindows_.begin(), hiddenWindows_.end(),
                                    [&](const auto& record) { return record->isSameWindow(window); });
    if (found == hiddenWindows_.end()) return;
    // A copy of the pointer, since removeRecord erases the vector element that `found` refers to
    // and show() still needs the record. With keepInPlace the window is forgotten where it stands.
    const auto record = *found;
    removeRecord(record, true);
    if (!keepInPlace) show(record, false);
}

// `record` is a reference that is still used after the erase, so callers must pass a pointer held
// outside hiddenWindows_; one inside it would then refer to the next record. A record no longer in
// the list is ignored.
void SlideMonitor::removeRecord(const std::shared_ptr<HiddenWindow>& record, bool undock) {
    const auto found = std::find(hiddenWindows_.begin(), hiddenWindows_.end(), record);
    if (found == hiddenWindows_.end()) return;
    hiddenWindows_.erase(found);
    // These tables are keyed by raw address. An entry left behind could be picked up by a later
    // record allocated at the same address.
    strips_.erase(record.get());
    known_.erase(record.get());
    homes_.erase(record.get());
    moveGeneration_.erase(record.get());
    hiding_.erase(record.get());
    if (hiddenWindows_.empty()) stopMouseListener();
    writeRecord();
    const WindowNumber wid = record->windowData.wid;
    if (undock && browser_.isBrowserWindow && browser_.setDocked && browser_.isBrowserWindow(wid))
        browser_.setDocked(wid, false);
}

// ---- listeners and observers ----

void SlideMonitor::startMouseListener() {
    // Drops an earlier listener and its observations first, so that a repeated call does not leave
    // two sets.
    stopMouseListener();
    QPointer<SlideMonitor> self(this);
    mouseListener_ = std::make_shared<MouseListener>(
        std::vector<MouseEventType>{MouseEventType::moved, MouseEventType::dragged},
        [self](MouseEventType, const InputEvent& event) -> const InputEvent* {
            if (self && !self->hiddenWindows_.empty()) self->handleMouseMove(event.location);
            return &event; // never swallowed
        });
    InputEventManager::shared().addMouseListener(mouseListener_);
    // Closed windows are learnt from the window system's change events.
    windowChanges_ = WindowSystem::shared()->observeChanges([self] {
        if (self) self->refreshWindowStates();
    });
    // The slid windows' moves, restacking and minimizing, and with them the pads over their strips.
    screenChanges_ = OverlayStacking::shared()->observeScreenChanges([self](const ScreenChange& change) {
        if (self) self->handleStackingChange(change);
    });
}

// The observations are released before the early return, so they go even when there is no mouse
// listener.
void SlideMonitor::stopMouseListener() {
    windowChanges_.reset();
    screenChanges_.reset();
    if (!mouseListener_) return;
    InputEventManager::shared().removeMouseListener(mouseListener_);
    mouseListener_.reset();
}

void SlideMonitor::removeKeyboardListener() {
    // The claim goes with the listener; otherwise the key could stay taken with nothing here to
    // act on it.
    shortcutClaim_.reset();
    if (!keyboardListener_) return;
    InputEventManager::shared().removeKeyboardListener(keyboardListener_);
    keyboardListener_.reset();
}

void SlideMonitor::addScreenObserver() {
    removeScreenObserver();
    // A new baseline, so that the first signal is compared with the screens as they are when
    // observing begins.
    lastScreens_ = WindowSystem::shared()->screens();
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    // Screens coming and going, and any screen's size or place changing; several signals of one
    // change give one look.
    const auto changed = [this] {
        if (screenChangeQueued_) return;
        screenChangeQueued_ = true;
        MainQueue::async(this, [this] {
            // Cleared before the work, so that a signal arriving while the change is being handled
            // queues another look.
            screenChangeQueued_ = false;
            handleScreenChange();
        });
    };
    const auto watch = [this, changed](QScreen* screen) {
        screenConnections_.push_back(connect(screen, &QScreen::geometryChanged, this, changed));
        screenConnections_.push_back(connect(screen, &QScreen::availableGeometryChanged, this, changed));
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    // The lambda holds copies of `watch` and `changed`, because it runs long after these locals
    // are gone. A new screen is watched first and then handled as a change.
    screenConnections_.push_back(
        connect(app, &QGuiApplication::screenAdded, this, [watch, changed](QScreen* s) {
            watch(s);
            changed();
        }));
    screenConnections_.push_back(connect(app, &QGuiApplication::screenRemoved, this, changed));
}

void SlideMonitor::removeScreenObserver() {
    for (const auto& connection : screenConnections_)
        disconnect(connection);
    screenConnections_.clear();
}

void SlideMonitor::handleScreenChange() {
    const auto screens = WindowSystem::shared()->screens();
    // The four-iterator form also reports a difference when the number of screens changed. Only
    // frames are compared, so a change of the available area alone moves nothing.
    const bool same = std::equal(screens.begin(), screens.end(), lastScreens_.begin(), lastScreens_.end(),
                                 [](const ScreenRect& a, const ScreenRect& b) { return a.frame == b.frame; });
    // Stored before the early return, so that the next comparison starts from the current screens
    // even when nothing was slid this time.
    lastScreens_ = screens;
    if (same || hiddenWindows_.empty()) return;
    // Every slid window ends where the user can reach it: slid again at the same edge of the
    // screen it now belongs to, or put back inside a screen. The mouse listener stays; it
    // ignores events while nothing is slid.
    std::vector<QRectF> frames;
    for (const auto& screen : screens)
        frames.push_back(screen.frame);
    const auto onAScreen = [&](const QPointF& point) {
        return std::any_of(screens.begin(), screens.end(),
                           [&](const ScreenRect& s) { return containsPoint(s.frame, point); });
    };
    // Iterates over a copy because removeRecord erases from hiddenWindows_ inside the loop.
    for (const auto& record : std::vector(hiddenWindows_)) {
        // A window taken off its screen earlier goes back there, to its edge, once it returns.
        std::optional<SlideGeometry::ScreenChangePlacement> back;
        if (const auto home = homes_.find(record.get()); home != homes_.end()) {
            back = SlideGeometry::backOnItsScreen(home->second.edge, home->second.showFrame, screens,
                                                  Slide::distance(), Slide::margin());
            // The remembered home is dropped only once the window can go back to it; until then it
            // waits for a later screen change.
            if (back) homes_.erase(home);
        }
        const auto placed =
            back ? *back
                 : SlideGeometry::afterScreenChange(record->dockInfo.mainDockArea, record->showBounds,
                                                    screens, Slide::distance(), Slide::margin());
        if (!placed.screen) { // no screen at all: nothing can be placed
            removeRecord(record, true);
            continue;
        }
        // Must be read before the frames below are replaced, since the test is made against the
        // record's own frames.
        const bool wasHidden = SlideGeometry::isHidden(*record, record->currentBounds);
        // No outer edge is left for it here, so the window stops being slid and is placed at its
        // shown frame.
        if (!placed.dock) {
            removeRecord(record, true);
            WindowSystem::shared()->setFrame(record->windowData.wid, placed.showFrame);
            continue;
        }
        // Remembers the first screen lost, before showBounds is overwritten. Take screens at x 0
        // to 1920 and 1920 to 3840 and a window centred at x 3500: when the second screen goes,
        // its right edge and frame are kept, and later changes do not replace them while that
        // entry stands.
        if (!back && !homes_.contains(record.get()) && !onAScreen(record->showBounds.center()))
            homes_[record.get()] = {record->dockInfo.mainDockArea, record->showBounds};
        record->screen = placed.screen;
        record->dockInfo = *placed.dock;
        record->showBounds = placed.showFrame;
        record->hideBounds = placed.hideFrame;
        // A hidden window goes to its new edge at once; a shown one once the pointer leaves it.
        record->currentBounds = record->showBounds;
        if (wasHidden) hide(record);
    }
    // The kept records may have new shown frames, which removeRecord alone would not have written.
    writeRecord();
}

void SlideMonitor::refreshWindowStates() {
    if (hiddenWindows_.empty()) return;
    const auto list = WindowSystem::shared()->windowList(WindowSystem::ListScope::All);
    if (!list) return; // unreadable: keep every record and what is known of it
    // Holds pointers into `list`, which must stay alive and unchanged for the rest of the method.
    std::unordered_map<WindowNumber, const WindowInfo*> byNumber;
    for (const auto& info : *list)
        byNumber[info.number] = &info;
    for (const auto& record : std::vector(hiddenWindows_)) {
        const auto found = byNumber.find(record->windowData.wid);
        // The process is compared too: a number now used by another process means the recorded
        // window is gone.
        if (found == byNumber.end() || found->second->pid != record->windowData.pid) {
            removeRecord(record, false); // closed: nothing to restore
            continue;
        }
        // A minimized or off-screen window keeps its last known bounds.
        if (found->second->onScreen && !found->second->minimized)
            record->currentBounds = found->second->bounds;
    }
}

void SlideMonitor::pruneClosedWindows() {
    refreshWindowStates();
}

// ---- messages and the record kept for a crash ----

void SlideMonitor::showToast(const QString& key, double seconds, const QString& suffix, const QRectF& about) {
    const QString text = localized(key) + suffix;
    // An installed sink replaces the toast and is called at once; the toast itself is queued on
    // the main queue with its own copies of the text and frame.
    if (toast_) {
        toast_(text, seconds);
        return;
    }
    MainQueue::async([text, seconds, about] {
        Toast::show(std::nullopt, text, QIcon(QStringLiteral(":/Icons/StatusBarIcon.svg")), seconds, about);
    });
}

void SlideMonitor::writeRecord() {
    {
        // The lock covers only the map shared with shownFrame(), and is released before the file
        // entries are built. The map is refreshed even when no path is set.
        std::lock_guard lock(shownFramesMutex_);
        shownFrames_.clear();
        for (const auto& record : hiddenWindows_)
            shownFrames_[record->windowData.wid] = record->showBounds;
    }
    if (recordPath_.isEmpty()) return;
    std::vector<SlideRecordFile::Entry> entries;
    for (const auto& record : hiddenWindows_)
        entries.push_back({record->windowData.pid, record->windowData.wid, record->showBounds});
    recordWriter_.save(recordPath_, std::move(entries));
}

// Answers from the copy made by the last writeRecord, so a change to showBounds is not seen here
// until that runs.
std::optional<QRectF> SlideMonitor::shownFrame(WindowNumber window) const {
    std::lock_guard lock(shownFramesMutex_);
    const auto found = shownFrames_.find(window);
    if (found == shownFrames_.end()) return std::nullopt;
    return found->second;
}

void SlideMonitor::restoreFromRecord() {
    if (recordPath_.isEmpty()) return;
    auto system = WindowSystem::shared();
    // Lets a save still under way finish, so that the read below sees the newest list.
    recordWriter_.flush();
    for (const auto& entry : SlideRecordFile::read(recordPath_)) {
        const auto info = system->window(entry.wid);
        // Window numbers can be reused, so a window is moved only if it still belongs to the
        // recorded process.
        if (info && info->pid == entry.pid) system->setFrame(entry.wid, entry.showBounds);
    }
    // An empty list is saved and flushed at once, so that a later start does not move the same
    // windows again.
    recordWriter_.save(recordPath_, {});
    recordWriter_.flush();
}

} // namespace vl
