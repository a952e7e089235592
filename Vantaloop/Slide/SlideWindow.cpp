// Moving slid windows between their shown and hidden frames, and confirming each move.
#include "Slide/SlideMonitor.h"

#include "Base/MainQueue.h"
#include "Input/Windows/SwiftManager.h"
#include "Input/Windows/WindowFind.h"
#include "Slide/Slide.h"
#include "Slide/SlideGeometry.h"

#include <QPointer>

namespace vl {

namespace {

bool isAllZero(const QRectF& r) {
    return r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0;
}

// Whether the window still exists and answers (the record's element is the window itself).
bool answers(const HiddenWindow& record) {
    return record.windowData.element &&
           WindowSystem::shared()->window(*record.windowData.element).has_value();
}

} // namespace

bool SlideMonitor::guardedMove(const std::shared_ptr<HiddenWindow>& record, const QRectF& frame) {
    if (record->isOperating) return false;
    // Never wait for the lock here: its holder may be waiting for this thread.
    if (!record->lock.try_acquire()) return false;
    record->isOperating = true;
    ++moveGeneration_[record.get()];
    WindowSystem::shared()->setFrame(record->windowData.wid, frame);
    // Each hold forgets itself once it has ended, so no entry outlives its move.
    const int hold = nextHold_++;
    holds_[hold] = Clock::shared().singleShot(holdTime, [self = QPointer<SlideMonitor>(this), record, hold] {
        record->lock.release();
        record->isOperating = false;
        if (self) MainQueue::async(self, [self, hold] { self->holds_.erase(hold); });
    });
    return true;
}

void SlideMonitor::hide(const std::shared_ptr<HiddenWindow>& record) {
    if (!answers(*record)) return;
    if (record->dockInfo.mainDockArea == DockAreaType::bottom && isAllZero(record->hideBounds)) {
        const QRectF target = SlideGeometry::hideFrame(DockAreaType::bottom, record->showBounds,
                                                       screenFrameOf(*record), Slide::margin());
        if (guardedMove(record, target)) measureBottomHideFrame(record);
        return;
    }
    if (isAllZero(record->hideBounds)) return;
    if (guardedMove(record, record->hideBounds)) waitUntil(record, true);
}

void SlideMonitor::show(const std::shared_ptr<HiddenWindow>& record, bool activate) {
    if (!answers(*record)) return;
    if (!activate) {
        strips_.erase(record.get());
        WindowSystem::shared()->setFrame(record->windowData.wid, record->showBounds);
        return;
    }
    QPointer<SlideMonitor> self(this);
    std::weak_ptr<HiddenWindow> weak = record;
    SwiftManager::shared().bringToFront(record->windowData, *record->windowData.element, [self, weak] {
        const auto locked = weak.lock();
        if (!self || !locked) return;
        if (!self->guardedMove(locked, locked->showBounds)) return;
        self->strips_.erase(locked.get()); // out from its edge: nothing of it is a strip now
        self->waitUntil(locked, false);
    });
}

int SlideMonitor::startWait(int tries, double interval, std::function<bool(bool last)> tick) {
    const int id = nextWait_++;
    auto wait = std::make_unique<Wait>();
    wait->remaining = tries;
    wait->tick = std::move(tick);
    // Held weakly: a timer may still fire once after it was cancelled.
    wait->timer = Clock::shared().repeating(interval, [self = QPointer<SlideMonitor>(this), id] {
        if (!self) return;
        auto& waits = self->waits_;
        auto found = waits.find(id);
        if (found == waits.end()) return;
        const bool last = --found->second->remaining <= 0;
        const auto step = found->second->tick; // the step may end every wait
        const bool done = step(last);
        if (done || last) waits.erase(id);
    });
    waits_[id] = std::move(wait);
    return id;
}

void SlideMonitor::waitUntil(const std::shared_ptr<HiddenWindow>& record, bool hidden) {
    const int generation = moveGeneration_[record.get()];
    std::weak_ptr<HiddenWindow> weak = record;
    if (hidden) hiding_.insert(record.get());
    const HiddenWindow* key = record.get();
    startWait(waitTries, waitInterval, [this, weak, key, hidden, generation](bool last) {
        const auto locked = weak.lock();
        const bool done = [&] {
            if (!locked || !moveGeneration_.count(key)) return true; // no longer slid
            const auto bounds = WindowFind::currentBounds(locked->windowData);
            const QRectF& target = hidden ? locked->hideBounds : locked->showBounds;
            if (bounds && nearRect(*bounds, target, SlideGeometry::reachedTolerance)) {
                locked->currentBounds = *bounds;
                return true;
            }
            // The window manager kept a wider strip on screen than the margin asks: where it
            // let the window go is the hide frame (until the next relayout measures again).
            if (hidden && bounds && moveGeneration_[key] == generation &&
                SlideGeometry::isAcceptedSideHideFrame(locked->dockInfo.mainDockArea, *bounds,
                                                       locked->showBounds, screenFrameOf(*locked))) {
                locked->hideBounds = *bounds;
                locked->currentBounds = *bounds;
                return true;
            }
            // A window manager that keeps windows on screen: the window is where it was put.
            if (last && hidden && bounds && moveGeneration_[key] == generation) {
                refuseSlide(locked);
                return true;
            }
            return false;
        }();
        if (hidden && (done || last)) hiding_.erase(key);
        if (hidden && done && locked && isSlid(*locked)) updateStrip(locked); // parked: its pad
        return done;
    });
}

void SlideMonitor::measureBottomHideFrame(const std::shared_ptr<HiddenWindow>& record) {
    const int generation = moveGeneration_[record.get()];
    std::weak_ptr<HiddenWindow> weak = record;
    const HiddenWindow* key = record.get();
    hiding_.insert(key);
    startWait(measureTries, measureInterval, [this, weak, key, generation](bool last) {
        const auto locked = weak.lock();
        const bool done = measureStep(locked, generation, last);
        if (done || last) hiding_.erase(key);
        if (done && locked && isSlid(*locked)) updateStrip(locked);
        return done;
    });
}

bool SlideMonitor::measureStep(const std::shared_ptr<HiddenWindow>& locked, int generation, bool last) {
    if (!locked || !moveGeneration_.count(locked.get())) return true;
    const auto list = WindowSystem::shared()->windowList(WindowSystem::ListScope::All);
    const bool listed =
        list && std::any_of(list->begin(), list->end(), [&](const WindowInfo& info) {
            return info.number == locked->windowData.wid && info.pid == locked->windowData.pid;
        });
    if (!listed) {
        removeRecord(locked, false); // closed meanwhile
        return true;
    }
    const auto bounds = WindowFind::currentBounds(locked->windowData);
    if (bounds && !nearRect(*bounds, locked->showBounds, SlideGeometry::reachedTolerance)) {
        // Whatever the window manager made of the move is the hide frame, unless it kept
        // the whole window on screen.
        if (bounds->bottom() <= screenFrameOf(*locked).bottom() + 1) {
            refuseSlide(locked);
            return true;
        }
        locked->hideBounds = *bounds;
        locked->currentBounds = *bounds;
        return true;
    }
    if (last && moveGeneration_[locked.get()] == generation) {
        refuseSlide(locked); // never left its shown frame
        return true;
    }
    return false;
}

void SlideMonitor::refuseSlide(const std::shared_ptr<HiddenWindow>& record) {
    hiding_.erase(record.get());
    WindowSystem::shared()->setFrame(record->windowData.wid, record->showBounds);
    removeRecord(record, true);
    showToast("slide.message.refused", 3, {}, record->showBounds);
}

// ---- pointer moves ----

void SlideMonitor::handleMouseMove(const QPointF& pointer) {
    lastMousePosition_ = pointer;
    const double now = Clock::shared().now();
    if (now - lastActionTime_ > pruneInterval) {
        lastActionTime_ = now;
        pruneClosedWindows();
    }
    const double d = Slide::distance();
    enum class Action { none, reveal, undock, hide };
    // What the pointer asks of the window, from a read of it; notes where it is meanwhile.
    const auto decide = [&](const std::shared_ptr<HiddenWindow>& record,
                            const std::optional<WindowInfo>& info) {
        if (info && info->minimized) return Action::none;
        const QRectF screen = screenFrameOf(*record);
        std::optional<QRectF> onScreen;
        if (info && info->pid == record->windowData.pid && info->onScreen) onScreen = info->bounds;
        if (onScreen) {
            if (SlideGeometry::spansScreenWidth(*onScreen, screen, d)) return Action::none; // maximized
            record->currentBounds = *onScreen;
        }
        const QRectF c = record->currentBounds;
        if (SlideGeometry::isHidden(*record, c))
            return SlideGeometry::pointerRevealsWindow(pointer, record->dockInfo.mainDockArea,
                                                       record->showBounds, screen, d)
                       ? Action::reveal
                       : Action::none;
        if (containsPoint(c, pointer) || hiding_.count(record.get())) return Action::none;
        if (Slide::autoUndock() && onScreen) {
            std::vector<QRectF> frames;
            for (const auto& s : WindowSystem::shared()->screens())
                frames.push_back(s.frame);
            const auto dock =
                SlideGeometry::dockInfo(*onScreen, screen, d, SlideGeometry::outerEdges(screen, frames));
            if (!dock || dock->mainDockArea != record->dockInfo.mainDockArea) return Action::undock;
        }
        return Action::hide;
    };
    for (const auto& record : std::vector(hiddenWindows_)) {
        if (std::find(hiddenWindows_.begin(), hiddenWindows_.end(), record) == hiddenWindows_.end())
            continue;                          // dropped earlier in this move
        if (isStripPressed(*record)) continue; // held by its strip: the press decides
        // The edge test runs on the window as last read (screen changes of its frame read it
        // again); only a move that asks for something reads it afresh before acting.
        if (decide(record, knownInfo(record)) == Action::none) continue;
        const auto& info = readInfo(record);
        if (isParked(*record, info) != (strips_.count(record.get()) > 0)) updateStrip(record, info);
        switch (decide(record, info)) {
        case Action::none:
            break;
        case Action::reveal:
            show(record, true);
            break;
        case Action::undock:
            unslideWindow(record->windowData, true);
            return; // the other windows wait for the next move
        case Action::hide:
            hide(record);
            break;
        }
    }
}

} // namespace vl
