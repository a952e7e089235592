#include "Slide/SlideMonitor.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Components/Toast.h"
#include "Input/InputEventManager.h"
#include "Input/Windows/WindowActivator.h"
#include "Input/Windows/WindowFind.h"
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

SlideMonitor::SlideMonitor() : recordPath_(defaultRecordPath()) {
    lastScreenCount_ = int(WindowSystem::shared()->screens().size());
}

SlideMonitor::~SlideMonitor() = default;

QString SlideMonitor::defaultRecordPath() {
    const QString folder = AppIdentity::dataFolder();
    return folder.isEmpty() ? QString() : folder + "/slid-windows.json";
}

void SlideMonitor::start() {
    restoreFromRecord();
    relayoutHiddenWindows();
    addScreenObserver();
    removeKeyboardListener();
    QPointer<SlideMonitor> self(this);
    keyboardListener_ = InputEventManager::shared().addKeyboardListener(
        {KeyboardEventType::keyDown}, [self](EventType type, const InputEvent& event) -> const InputEvent* {
            return self ? self->handleKeyEvent(type, event) : &event;
        });
    refreshShortcutClaim();
}

void SlideMonitor::stop() {
    removeScreenObserver();
    removeKeyboardListener();
    stopMouseListener();
    restoreAll();
}

void SlideMonitor::restoreAll() {
    auto records = std::move(hiddenWindows_);
    hiddenWindows_.clear();
    for (const auto& record : records)
        show(record, false);
    waits_.clear();
    moveGeneration_.clear();
    hiding_.clear();
    writeRecord();
}

void SlideMonitor::relayoutHiddenWindows() {
    InputEventManager::shared().moveDebounceInterval = Slide::delay();
    const double margin = Slide::margin();
    for (const auto& record : hiddenWindows_)
        record->hideBounds = SlideGeometry::hideFrame(record->dockInfo.mainDockArea, record->showBounds,
                                                      screenFrameOf(*record), margin);
}

QRectF SlideMonitor::screenFrameOf(const HiddenWindow& record) const {
    if (record.screen) return record.screen->frame;
    const auto screens = WindowSystem::shared()->screens();
    return screens.empty() ? QRectF() : screens.front().frame;
}

// ---- shortcut ----

void SlideMonitor::refreshShortcutClaim() {
    shortcutClaim_.reset();
    if (!keyboardListener_) return;
    const auto key = Slide::shortcutKey();
    const auto flags = Slide::shortcutFlags();
    if (key == Slide::noShortcutKey || flags == Slide::noShortcutFlags) return;
    if ((flags & EventFlags::ShortcutModifiers) == 0) return;
    shortcutClaim_ = InputEventManager::shared().claimKey({key, flags & EventFlags::ShortcutModifiers});
}

const InputEvent* SlideMonitor::handleKeyEvent(EventType type, const InputEvent& event) {
    if (type != EventType::KeyDown || !Slide::isEnabled()) return &event;
    const auto key = Slide::shortcutKey();
    const auto flags = Slide::shortcutFlags();
    if (key == Slide::noShortcutKey || flags == Slide::noShortcutFlags) return &event;
    // A shortcut without a modifier would take a plain key from every application.
    if ((flags & EventFlags::ShortcutModifiers) == 0) return &event;
    if (event.keyCode != key || (event.flags & flags) != flags) return &event;
    const auto window = WindowFind::windowUnderMouse();
    if (!window) return &event;
    const bool slid = std::any_of(hiddenWindows_.begin(), hiddenWindows_.end(),
                                  [&](const auto& record) { return record->isSameWindow(*window); });
    if (slid)
        unslideWindow(*window, false);
    else
        slideWindow(*window);
    return nullptr;
}

// ---- slide and unslide ----

void SlideMonitor::slideWindow(const WindowData& window) {
    WindowData data;
    data.pid = window.pid;
    data.wid = window.wid;
    data.app = window.app;
    data.bounds = window.bounds;
    data.element = window.element ? window.element : WindowActivator::findAXWindow(window);
    if (!data.element) return;

    const auto screens = WindowSystem::shared()->screens();
    const auto screen = SlideGeometry::screenFor(data.bounds.center(), screens);
    const QRectF screenFrame = screen ? screen->frame : QRectF();
    std::vector<QRectF> frames;
    for (const auto& s : screens)
        frames.push_back(s.frame);
    const auto dock = SlideGeometry::dockInfo(data.bounds, screenFrame, Slide::distance(),
                                              SlideGeometry::outerEdges(screenFrame, frames));
    if (!dock) {
        showToast("slide.message.feasible", 3);
        return;
    }
    if (dock->mainDockArea == DockAreaType::leftAndRight) {
        showToast("slide.message.fullscreen", 3);
        return;
    }
    if (std::any_of(hiddenWindows_.begin(), hiddenWindows_.end(),
                    [&](const auto& record) { return record->isSameWindow(data); }))
        return;

    auto record = std::make_shared<HiddenWindow>();
    record->windowData = data;
    record->dockInfo = *dock;
    record->screen = screen;
    record->showBounds = SlideGeometry::clampedFrame(data.bounds, screenFrame);
    record->currentBounds = record->showBounds;
    // The bottom edge is measured at the first hide: window managers differ in how far
    // below the screen they let a window go.
    if (dock->mainDockArea != DockAreaType::bottom)
        record->hideBounds =
            SlideGeometry::hideFrame(dock->mainDockArea, record->showBounds, screenFrame, Slide::margin());
    hiddenWindows_.push_back(record);
    minimized_[data.wid] = false;
    if (hiddenWindows_.size() == 1) startMouseListener();
    writeRecord();

    if (browser_.isBrowserWindow && browser_.setDocked && browser_.isBrowserWindow(data.wid))
        browser_.setDocked(data.wid, true);
    if (Slide::showTip()) showToast("vantaloop.struct.feature.slide.title", 1, " " + data.app);
}

void SlideMonitor::unslideWindow(const WindowData& window, bool keepInPlace) {
    const auto found = std::find_if(hiddenWindows_.begin(), hiddenWindows_.end(),
                                    [&](const auto& record) { return record->isSameWindow(window); });
    if (found == hiddenWindows_.end()) return;
    const auto record = *found;
    removeRecord(record, true);
    if (!keepInPlace) show(record, false);
}

void SlideMonitor::removeRecord(const std::shared_ptr<HiddenWindow>& record, bool undock) {
    const auto found = std::find(hiddenWindows_.begin(), hiddenWindows_.end(), record);
    if (found == hiddenWindows_.end()) return;
    hiddenWindows_.erase(found);
    minimized_.erase(record->windowData.wid);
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
    stopMouseListener();
    QPointer<SlideMonitor> self(this);
    mouseListener_ = std::make_shared<MouseListener>(
        std::vector<MouseEventType>{MouseEventType::moved, MouseEventType::dragged},
        [self](MouseEventType, const InputEvent& event) -> const InputEvent* {
            if (self && !self->hiddenWindows_.empty()) self->handleMouseMove(event.location);
            return &event; // never swallowed
        });
    InputEventManager::shared().addMouseListener(mouseListener_);
    // Closed and minimized windows are learnt from the window system's change events.
    windowChanges_ = WindowSystem::shared()->observeChanges([self] {
        if (self) self->refreshWindowStates();
    });
}

void SlideMonitor::stopMouseListener() {
    windowChanges_.reset();
    if (!mouseListener_) return;
    InputEventManager::shared().removeMouseListener(mouseListener_);
    mouseListener_.reset();
}

void SlideMonitor::removeKeyboardListener() {
    shortcutClaim_.reset();
    if (!keyboardListener_) return;
    InputEventManager::shared().removeKeyboardListener(keyboardListener_);
    keyboardListener_.reset();
}

void SlideMonitor::addScreenObserver() {
    removeScreenObserver();
    lastScreenCount_ = int(WindowSystem::shared()->screens().size());
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    const auto changed = [this] { MainQueue::async(this, [this] { handleScreenChange(); }); };
    screenConnections_.push_back(connect(app, &QGuiApplication::screenAdded, this, changed));
    screenConnections_.push_back(connect(app, &QGuiApplication::screenRemoved, this, changed));
}

void SlideMonitor::removeScreenObserver() {
    for (const auto& connection : screenConnections_)
        disconnect(connection);
    screenConnections_.clear();
}

void SlideMonitor::handleScreenChange() {
    const int count = int(WindowSystem::shared()->screens().size());
    // The mouse listener stays; it ignores events while nothing is slid.
    if (count != lastScreenCount_ && !hiddenWindows_.empty()) restoreAll();
    lastScreenCount_ = count;
}

void SlideMonitor::refreshWindowStates() {
    if (hiddenWindows_.empty()) return;
    const auto list = WindowSystem::shared()->windowList(WindowSystem::ListScope::All);
    if (!list) return; // unreadable: keep every record and what is known of it
    std::unordered_map<WindowNumber, const WindowInfo*> byNumber;
    for (const auto& info : *list)
        byNumber[info.number] = &info;
    for (const auto& record : std::vector(hiddenWindows_)) {
        const auto found = byNumber.find(record->windowData.wid);
        if (found == byNumber.end() || found->second->pid != record->windowData.pid) {
            removeRecord(record, false); // closed: nothing to restore
            continue;
        }
        minimized_[record->windowData.wid] = found->second->minimized;
        if (found->second->onScreen && !found->second->minimized)
            record->currentBounds = found->second->bounds;
    }
}

void SlideMonitor::pruneClosedWindows() {
    refreshWindowStates();
}

// ---- messages and the record kept for a crash ----

void SlideMonitor::showToast(const QString& key, double seconds, const QString& suffix) {
    const QString text = localized(key) + suffix;
    if (toast_) {
        toast_(text, seconds);
        return;
    }
    MainQueue::async([text, seconds] {
        Toast::show(std::nullopt, text, QIcon(QStringLiteral(":/Icons/StatusBarIcon.svg")), seconds);
    });
}

void SlideMonitor::writeRecord() const {
    if (recordPath_.isEmpty()) return;
    std::vector<SlideRecordFile::Entry> entries;
    for (const auto& record : hiddenWindows_)
        entries.push_back({record->windowData.pid, record->windowData.wid, record->showBounds});
    SlideRecordFile::write(recordPath_, entries);
}

void SlideMonitor::restoreFromRecord() {
    if (recordPath_.isEmpty()) return;
    auto system = WindowSystem::shared();
    for (const auto& entry : SlideRecordFile::read(recordPath_)) {
        const auto info = system->window(entry.wid);
        if (info && info->pid == entry.pid) system->setFrame(entry.wid, entry.showBounds);
    }
    SlideRecordFile::write(recordPath_, {});
}

} // namespace vl
