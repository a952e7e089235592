// The pad over a parked window's strip: a click there reveals the window, a drag pulls it out.
#include "Slide/SlideMonitor.h"

#include "Input/Windows/WindowFind.h"
#include "Platform/OverlayStacking.h"
#include "Platform/ScreenPoints.h"
#include "Slide/SlideGeometry.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>

#include <algorithm>

namespace vl {

namespace {

// The desktop's drag distance is in Qt's points; the pointer's places are in its pixels.
bool isPastDragDistance(const QPointF& pressed, const QPointF& pointer) {
    return (toPoints(pointer) - toPoints(pressed)).manhattanLength() >=
           QGuiApplication::styleHints()->startDragDistance();
}

} // namespace

bool SlideMonitor::isStripPressed(const HiddenWindow& record) const {
    const auto found = strips_.find(&record);
    return found != strips_.end() && found->second.press.has_value();
}

bool SlideMonitor::isSlid(const HiddenWindow& record) const {
    return std::any_of(hiddenWindows_.begin(), hiddenWindows_.end(),
                       [&](const auto& slid) { return slid.get() == &record; });
}

bool SlideMonitor::isOwnPad(WindowNumber window) const {
    return std::any_of(strips_.begin(), strips_.end(), [window](const auto& entry) {
        return entry.second.pad && entry.second.pad->number() == window;
    });
}

bool SlideMonitor::isParked(const HiddenWindow& record, const std::optional<WindowInfo>& info) const {
    return info && info->pid == record.windowData.pid && info->onScreen && !info->minimized &&
           SlideGeometry::isHidden(record, info->bounds);
}

const std::optional<WindowInfo>& SlideMonitor::readInfo(const std::shared_ptr<HiddenWindow>& record) {
    Known& known = known_[record.get()];
    if (known.frame == 0) known.frame = OverlayStacking::shared()->topLevelOf(record->windowData.wid);
    known.info = WindowSystem::shared()->window(record->windowData.wid);
    return known.info;
}

const std::optional<WindowInfo>& SlideMonitor::knownInfo(const std::shared_ptr<HiddenWindow>& record) {
    const auto found = known_.find(record.get());
    return found != known_.end() ? found->second.info : readInfo(record);
}

void SlideMonitor::handleStackingChange(const ScreenChange& change) {
    if (change.content || isOwnPad(change.window)) return;
    // Only the changes of a slid window's own frame (or of every window, at a workspace switch)
    // are read: another window moved or raised leaves a pad right above its window.
    for (const auto& record : std::vector(hiddenWindows_)) {
        if (!isSlid(*record)) continue;
        const auto found = known_.find(record.get());
        if (!change.workspace && found != known_.end() && found->second.frame != 0 &&
            found->second.frame != change.window)
            continue;
        updateStrip(record, readInfo(record));
    }
}

void SlideMonitor::updateStrip(const std::shared_ptr<HiddenWindow>& record) {
    updateStrip(record, readInfo(record));
}

void SlideMonitor::updateStrip(const std::shared_ptr<HiddenWindow>& record,
                               const std::optional<WindowInfo>& info) {
    auto found = strips_.find(record.get());
    if (found != strips_.end() && found->second.press) return; // the press keeps its pad to the end
    const QRect area =
        isParked(*record, info) ? SlideGeometry::visibleStrip(info->bounds, screenFrameOf(*record)) : QRect();
    if (area.isEmpty()) {
        if (found != strips_.end()) strips_.erase(found);
        return;
    }
    if (found == strips_.end()) {
        auto pad = OverlayStacking::shared()->createInputPad(
            area, [self = QPointer<SlideMonitor>(this),
                   weak = std::weak_ptr<HiddenWindow>(record)](const PadEvent& event) {
                const auto locked = weak.lock();
                if (self && locked) self->handleStripEvent(locked, event);
            });
        if (!pad) return;
        found = strips_.emplace(record.get(), Strip{std::move(pad), std::nullopt}).first;
    } else {
        found->second.pad->setArea(area);
    }
    // Right above the window, so a window in front of it keeps its own clicks; a pad that cannot
    // be put there (the window went meanwhile) would stand over every window.
    if (!found->second.pad->placeAbove(record->windowData.wid)) strips_.erase(found);
}

void SlideMonitor::handleStripEvent(const std::shared_ptr<HiddenWindow>& record, const PadEvent& event) {
    const auto found = strips_.find(record.get());
    if (found == strips_.end()) return;
    auto& press = found->second.press;
    const auto system = WindowSystem::shared();
    const WindowNumber wid = record->windowData.wid;
    switch (event.kind) {
    case PadEvent::Kind::press:
        // Only the left button takes the strip; the others end on the pad.
        if (event.button != 1 || press) return;
        if (const auto info = system->window(wid)) press = Strip::Press{event.location, info->bounds, {}, {}};
        return;
    case PadEvent::Kind::move:
        if (!press || press->released) return;
        if (!press->held) {
            if (!isPastDragDistance(press->at, event.location)) return;
            press->held = system->holdFrame(wid);
            if (!press->held) return;
            ++moveGeneration_[record.get()]; // a wait under way no longer judges this window
            system->raiseWindow(wid);        // as a drag by the title bar brings it forward
        }
        press->target = press->frame.translated(event.location - press->at);
        system->setHeldFrame(*press->held, press->target);
        return;
    case PadEvent::Kind::release:
        if (event.button != 1 || !press || press->released) return;
        if (!press->held) {
            press.reset();
            show(record, true); // a click pulls the window back
            return;
        }
        press->released = true;
        settleDrop(record);
        return;
    }
}

// The window manager moves a dropped window a moment after the release: until it got there the
// edge reveal and hide leave it alone. Then it is the user's move like any other: away from its
// edge the pointer leaving it undocks it, or slides it back.
void SlideMonitor::settleDrop(const std::shared_ptr<HiddenWindow>& record) {
    startWait(waitTries, waitInterval, [this, weak = std::weak_ptr<HiddenWindow>(record)](bool last) {
        const auto locked = weak.lock();
        if (!locked || !isSlid(*locked)) return true;
        const auto found = strips_.find(locked.get());
        if (found == strips_.end() || !found->second.press) return true;
        const auto bounds = WindowFind::currentBounds(locked->windowData);
        const bool there =
            bounds && nearRect(*bounds, found->second.press->target, SlideGeometry::reachedTolerance);
        if (!there && !last) return false;
        if (bounds) locked->currentBounds = *bounds;
        found->second.press.reset();
        updateStrip(locked); // the pad goes unless it was dropped back on its hide frame
        return true;
    });
}

} // namespace vl
