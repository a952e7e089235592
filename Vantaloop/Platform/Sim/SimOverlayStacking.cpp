/*
 * Pads and desktop windows are tied together by window number: the pads' entries sit in one shared
 * record that the pad objects reach through weak pointers, and the desktop supplies the window
 * order that decides whether a press reaches a pad. Screen observers are fed from three sources
 * through one handler: the desktop's own reports, compared with a stored list, and queued notices
 * of workspace switches and redraws. Deferred pixel reads work on copied values and a shared
 * counter, so they need nothing of the stacking when they run.
 */
#include "Platform/Sim/SimOverlayStacking.h"

#include "Base/MainQueue.h"
#include "Platform/Sim/SimDesktop.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <map>

namespace vl::sim {

// The caller's handle on one entry of the shared pad stack. It looks the entry up by number each
// time, as entries change place when pads are raised or ended. Once the stacking is gone, the
// destructor and setArea do nothing and placeAbove returns false.
class SimInputPad final : public InputPad {
public:
    SimInputPad(SimOverlayStacking& stacking, WindowNumber number)
        : stacking_(&stacking), pads_(stacking.pads_), number_(number) {}
    ~SimInputPad() override {
        const auto pads = pads_.lock();
        if (!pads) return;
        if (const auto found = find(*pads); found != pads->stack.end()) pads->stack.erase(found);
        // Lets go of a press this pad still holds, so the moves and the release that follow reach
        // no pad and return false.
        if (pads->grabbed == number_) pads->grabbed = 0;
    }
    WindowNumber number() const override { return number_; }
    void setArea(const QRect& area) override {
        const auto pads = pads_.lock();
        // An empty area is ignored: the pad keeps its former one.
        if (!pads || area.isEmpty()) return;
        if (const auto found = find(*pads); found != pads->stack.end()) found->area = area;
    }
    bool placeAbove(WindowNumber target) override {
        const auto pads = pads_.lock();
        if (!pads) return false;
        // Logged ahead of the checks, so a refused request shows in the log too.
        stacking_->log_.append(QStringLiteral("above %1 %2").arg(number_).arg(target));
        const auto found = find(*pads);
        if (found == pads->stack.end() || !stacking_->desktop_.find(target)) return false;
        // Copied before the erase, which invalidates the iterator. Pushed back at the end, the pad
        // also comes above all other pads: placing 1 in the stack 1, 2, 3 gives 2, 3, 1.
        auto pad = *found;
        pad.above = target;
        pads->stack.erase(found);
        pads->stack.push_back(pad);
        return true;
    }

private:
    std::vector<SimOverlayStacking::Pad>::iterator find(SimOverlayStacking::Pads& pads) const {
        return std::find_if(pads.stack.begin(), pads.stack.end(),
                            [this](const auto& pad) { return pad.number == number_; });
    }
    SimOverlayStacking* stacking_; // alive while pads_ is
    std::weak_ptr<SimOverlayStacking::Pads> pads_;
    WindowNumber number_;
};

namespace {
ScreenPixels uniformPixels(QSize size, std::uint32_t colour) {
    if (size.isEmpty()) return {};
    // Four bytes a pixel: 10 by 5 gives 200 bytes, filled below as 50 words. Widening the width
    // first keeps the product from overflowing int.
    ScreenPixels pixels{size, QByteArray(qsizetype(size.width()) * size.height() * 4, Qt::Uninitialized)};
    auto* words = reinterpret_cast<std::uint32_t*>(pixels.data.data());
    for (qsizetype i = 0; i < pixels.data.size() / 4; ++i)
        words[i] = colour;
    return pixels;
}

// As the server picks the window under a pixel: right and bottom borders are outside.
bool holds(const QRectF& r, const QPointF& p) {
    // A rectangle from 0 with width 10 holds 9.5 but not 10, so of two windows side by side only
    // one holds a point on their common edge.
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}
} // namespace

SimOverlayStacking::SimOverlayStacking(SimDesktop& desktop) : desktop_(desktop) {}

bool SimOverlayStacking::placeBelow(WindowNumber own, WindowNumber target) {
    log_.append(QStringLiteral("below %1 %2").arg(own).arg(target));
    // A refused request leaves the former entry for this overlay as it was.
    if (own == 0 || !desktop_.find(target)) return false;
    below_[own] = target;
    return true;
}

Observation SimOverlayStacking::observeFrame(WindowNumber target, std::function<void()> handler) {
    const SimWindow* window = desktop_.find(target);
    if (!window || !handler) return {};
    // The desktop tells every change; the handler only hears those that moved this window.
    auto last = std::make_shared<QRectF>(window->frame);
    return desktop_.observeChanges([this, target, last, handler = std::move(handler)] {
        const SimWindow* now = desktop_.find(target);
        // While the window is gone nothing is told and the last frame is kept, so a window that
        // comes back with the same frame stays unreported.
        if (!now || now->frame == *last) return;
        *last = now->frame;
        handler();
    });
}

Observation SimOverlayStacking::observeScreenChanges(std::function<void(const ScreenChange&)> handler) {
    if (!handler) return {};
    using Shown = std::vector<std::pair<WindowNumber, QRect>>; // front to back
    const auto shown = [this] {
        Shown now;
        if (const auto list = desktop_.windowList(WindowSystem::ListScope::OnScreen))
            for (const auto& w : *list)
                now.emplace_back(w.number, w.bounds.toAlignedRect());
        return now;
    };
    // The starting point is what is on screen at registration, so windows already there are not
    // reported as new.
    auto last = std::make_shared<Shown>(shown());
    auto report = std::make_shared<std::function<void(const ScreenChange&)>>(std::move(handler));
    Observation windows = desktop_.observeScreen([last, report, shown] {
        const Shown now = shown();
        // Ranks among the windows shown both times: a window opened on top restacks nothing.
        std::map<WindowNumber, std::pair<QRect, std::size_t>> before, after;
        for (const auto& [id, rect] : *last)
            before[id] = {rect, 0};
        for (const auto& [id, rect] : now)
            after[id] = {rect, 0};
        // Only the relative order of windows in both lists counts. From A, B to C, A, B the ranks
        // stay 0 and 1, and only C is reported; from A, B to B, A both ranks differ, and both are
        // reported.
        std::size_t rank = 0;
        for (const auto& [id, rect] : *last)
            if (after.count(id)) before[id].second = rank++;
        rank = 0;
        for (const auto& [id, rect] : now)
            if (before.count(id)) after[id].second = rank++;
        *last = now;
        // Gathered in full before the first handler call. The stored list is already the new one
        // by then, so a report set off by the handler itself would not repeat these changes.
        std::vector<ScreenChange> changes;
        for (const auto& [id, was] : before) {
            auto is = after.find(id);
            if (is == after.end())
                changes.push_back({id, was.first, {}, false});
            else if (is->second.first != was.first || is->second.second != was.second)
                changes.push_back({id, was.first, is->second.first, false});
        }
        for (const auto& [id, is] : after)
            if (!before.count(id)) changes.push_back({id, {}, is.first, false});
        for (const auto& change : changes)
            (*report)(change);
    });
    // A workspace switch belongs to no window: it carries number 0, empty rectangles and a true
    // last field.
    Observation workspace = workspaceObservers_.add([report] { (*report)({0, {}, {}, true}); });
    Observation content = contentObservers_.add([this, report] {
        for (const auto& change : contentChanges_)
            (*report)(change);
    });
    // The caller gets one Observation for the three registrations; ending it ends them together.
    auto all = std::make_shared<std::vector<Observation>>();
    all->push_back(std::move(windows));
    all->push_back(std::move(workspace));
    all->push_back(std::move(content));
    return Observation([all] {
        for (auto& observation : *all)
            observation.reset();
    });
}

void SimOverlayStacking::drawIn(WindowNumber window, std::uint32_t colour) {
    windowColours_[window] = colour;
    const SimWindow* shown = desktop_.find(window);
    // The colour is remembered in any case, so a later content read shows it; only the notice
    // depends on watching and on the window being there.
    if (!contentWatched_ || !shown) return;
    ScreenChange change{window, shown->frame.toAlignedRect(), shown->frame.toAlignedRect(), false};
    change.content = true;
    // The notifier passes no arguments, so the change is laid in contentChanges_ for the content
    // observers to read during notify. It must be filled before that call and cleared after it, or
    // the next notice would tell it again.
    MainQueue::async([this, change, notify = contentObservers_.notifier()] {
        contentChanges_ = {change};
        notify();
        contentChanges_.clear();
    });
}

WindowContent SimOverlayStacking::windowContent(WindowNumber window,
                                                const std::vector<WindowNumber>& ignore) {
    const SimWindow* shown = desktop_.find(window);
    const auto list = desktop_.windowList(WindowSystem::ListScope::OnScreen);
    if (!shown || !list) return {};
    WindowContent content;
    content.rect = shown->frame.toAlignedRect();
    // Cut by every window in front of it, as rectangles.
    std::vector<QRect> visible{content.rect};
    for (const auto& w : *list) {
        // The list runs front to back, so what follows the window itself is behind it and covers
        // nothing.
        if (w.number == window) break;
        if (std::find(ignore.begin(), ignore.end(), w.number) != ignore.end()) continue;
        const QRect cover = w.bounds.toAlignedRect();
        std::vector<QRect> left;
        for (const QRect& r : visible) {
            if (!r.intersects(cover)) {
                left.push_back(r);
                continue;
            }
            const QRect i = r.intersected(cover);
            // Cuts the covered part out, leaving up to four pieces that do not overlap: full-width
            // strips above and below, and the sides between them. QRect's bottom and right are the
            // last pixel inside, hence the + 1. For a 100 by 100 window at 0,0 under a cover from
            // 50,50 on, the top strip is 100 by 50, the left piece 50 by 50, and the other two are
            // empty and dropped.
            const QRect parts[] = {QRect(r.left(), r.top(), r.width(), i.top() - r.top()),
                                   QRect(r.left(), i.bottom() + 1, r.width(), r.bottom() - i.bottom()),
                                   QRect(r.left(), i.top(), i.left() - r.left(), i.height()),
                                   QRect(i.right() + 1, i.top(), r.right() - i.right(), i.height())};
            for (const QRect& part : parts)
                if (!part.isEmpty()) left.push_back(part);
        }
        visible = std::move(left);
    }
    content.visible = visible;
    const auto found = windowColours_.find(window);
    // A window that never drew itself has the screen's colour, as it stands at this call.
    const std::uint32_t colour = found == windowColours_.end() ? screenColor : found->second;
    // Counted when the pixels are read, not here, and never as a grab. The pixels fill the whole
    // window rectangle, covered parts included.
    content.read = [reads = reads_, size = content.rect.size(), colour] {
        reads->note(false);
        return uniformPixels(size, colour);
    };
    return content;
}

void SimOverlayStacking::switchWorkspace() {
    MainQueue::async([notify = workspaceObservers_.notifier()] { notify(); });
}

void SimOverlayStacking::Reads::note(bool screen) {
    if (screen) ++grabs;
    const auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) ++onMainThread;
}

ScreenPixels SimOverlayStacking::grabScreen(const QRect& area) {
    reads_->note(true);
    return uniformPixels(area.size(), screenColor);
}

std::function<ScreenPixels()> SimOverlayStacking::snapshotScreen(const QRect& area) {
    // The colour is copied now, so changing screenColor before the read does not alter the
    // snapshot.
    return [reads = reads_, size = area.size(), colour = screenColor] {
        reads->note(true);
        return uniformPixels(size, colour);
    };
}

std::unique_ptr<InputPad> SimOverlayStacking::createInputPad(const QRect& area,
                                                             std::function<void(const PadEvent&)> handler) {
    if (area.isEmpty() || !handler) return nullptr;
    // Numbers are not reused when a pad ends. The new pad goes on top of the other pads and, with
    // 0 as its window, above all windows.
    const WindowNumber number = pads_->next++;
    pads_->stack.push_back(
        {number, area, 0, std::make_shared<std::function<void(const PadEvent&)>>(std::move(handler))});
    return std::make_unique<SimInputPad>(*this, number);
}

bool SimOverlayStacking::deliver(WindowNumber number, const PadEvent& event) {
    for (const auto& pad : pads_->stack)
        if (pad.number == number) {
            const auto handler = pad.handler; // the handler may end the pad
            (*handler)(event);
            // Returns at once, since the handler may have added or ended pads and so invalidated
            // the loop's iterators.
            return true;
        }
    return false;
}

bool SimOverlayStacking::pressPointer(const QPointF& at, int button) {
    desktop_.setPointer(at);
    const auto list = desktop_.windowList(WindowSystem::ListScope::OnScreen);
    // A window in front of the pad's own window covers the pad.
    const auto covered = [&](const Pad& pad) {
        // Walks from the front: a window holding the point before the pad's own window is met
        // covers the pad. With the order A, B and a pad above B, a press inside A misses the pad.
        if (pad.above == 0 || !list) return false;
        for (const auto& w : *list) {
            if (w.number == pad.above) return false;
            if (holds(w.bounds, at)) return true;
        }
        return false;
    };
    for (auto pad = pads_->stack.rbegin(); pad != pads_->stack.rend(); ++pad) {
        // Topmost pad first; a covered pad is passed over and the next one down is tried. As a
        // QRectF the area ends at left plus width, so its last pixel column counts in full.
        if (!holds(QRectF(pad->area), at) || covered(*pad)) continue;
        // Set before the handler runs, so a pad that ends itself during the press also clears the
        // grab.
        pads_->grabbed = pad->number;
        return deliver(pad->number, {PadEvent::Kind::press, at, button});
    }
    return false;
}

bool SimOverlayStacking::movePointer(const QPointF& at) {
    desktop_.setPointer(at);
    return pads_->grabbed != 0 && deliver(pads_->grabbed, {PadEvent::Kind::move, at, 0});
}

bool SimOverlayStacking::releasePointer(const QPointF& at, int button) {
    desktop_.setPointer(at);
    // The grab is cleared before delivery, so a move made from within the release handler reaches
    // no pad.
    const WindowNumber grabbed = std::exchange(pads_->grabbed, 0);
    return grabbed != 0 && deliver(grabbed, {PadEvent::Kind::release, at, button});
}

WindowNumber SimOverlayStacking::below(WindowNumber own) const {
    auto it = below_.find(own);
    return it == below_.end() ? 0 : it->second;
}

} // namespace vl::sim
