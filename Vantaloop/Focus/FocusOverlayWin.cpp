#include "Focus/FocusOverlayWin.h"

#include "Base/AppIdentity.h"
#include "Base/MainQueue.h"
#include "Components/Compositor.h"
#include "Components/WindowFade.h"
#include "Focus/Focus.h"
#include "Focus/FocusOverlayView.h"
#include "Focus/FocusOverlayWindow.h"
#include "Focus/FocusStill.h"
#include "Focus/StillPixels.h"
#include "Platform/OverlayStacking.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>

namespace vl {

namespace {
const QEasingCurve easeIn(QEasingCurve::InQuad);
constexpr double crossfadeDim = 0.7;

// A window made for a screen that is no longer there (a monitor unplugged or rearranged) is never
// taken again.
bool screenIsThere(const ScreenRect& screen) {
    const auto screens = WindowSystem::shared()->screens();
    return std::find(screens.begin(), screens.end(), screen) != screens.end();
}
} // namespace

struct FocusOverlayWin::Overlay {
    std::unique_ptr<FocusOverlayWindow> window;
    ClockAnimation fade;
    WindowData front;
    ScreenRect screen;
    StillPixels still;         // the undimmed screen under an opaque overlay; null when translucent
    bool stillPending = false; // an opaque overlay's first picture is being read
    int stillRequest = 0;      // counts the reads asked for, so a late one is dropped
};

FocusOverlayWin::FocusOverlayWin() {
    // The application object's end runs this before it takes the remaining widgets down, so the
    // overlays still held then (shown, fading, kept for reuse) are freed while that is safe.
    qAddPostRoutine([] { shared().dropWindows(); });
}

void FocusOverlayWin::dropWindows() {
    isShowing_ = false;
    stillTimer_.reset();
    spareRestTimer_.reset();
    contentTimer_.reset();
    current_.reset();
    next_.reset();
    fading_.clear();
    spare_.clear();
    fadingOutCount_ = 0;
}

FocusOverlayWin::~FocusOverlayWin() {
    // Past the application's end the windows can no longer be destroyed safely: leave them.
    if (QCoreApplication::instance()) return;
    for (auto* overlay : {&current_, &next_})
        if (*overlay) (void)(*overlay)->window.release();
    for (auto* overlays : {&fading_, &spare_})
        for (auto& overlay : *overlays)
            (void)overlay->window.release();
}

FocusOverlayWin& FocusOverlayWin::shared() {
    static FocusOverlayWin instance;
    return instance;
}

FadeTiming FocusOverlayWin::timing() {
    return {Focus::animation(), Focus::duration(), Compositor::isRunning()};
}

FocusOverlayWindow* FocusOverlayWin::currentWindow() const {
    return current_ ? current_->window.get() : nullptr;
}

FocusOverlayWindow* FocusOverlayWin::nextWindow() const {
    return next_ ? next_->window.get() : nullptr;
}

std::optional<WindowData> FocusOverlayWin::coveredWindow() const {
    if (!current_) return std::nullopt;
    return current_->front;
}

bool FocusOverlayWin::showsStill() const {
    const Overlay* shown = next_ ? next_.get() : current_.get();
    return shown && !shown->window->isTranslucent();
}

bool FocusOverlayWin::awaitsPicture() const {
    const Overlay* shown = next_ ? next_.get() : current_.get();
    return shown && shown->stillPending;
}

bool FocusOverlayWin::isOwnWindow(WindowNumber number, const std::optional<QString>& title) const {
    for (const Overlay* overlay : {current_.get(), next_.get()}) {
        if (!overlay) continue;
        if (overlay->window->number() == number) return true;
        if (title && overlay->window->windowTitle() == *title) return true;
    }
    return false;
}

WindowNumber FocusOverlayWin::overlayWindowNumber() const {
    if (next_) return next_->window->number();
    if (current_) return current_->window->number();
    return 0;
}

bool FocusOverlayWin::show(const WindowData& front, const std::vector<WindowData>& frontToBack) {
    if (!Focus::isEnabled()) return false;
    isShowing_ = true;
    if (next_) {
        next_->fade.stop();
        retire(std::move(next_));
    }
    // Taken down while it was made, nothing stands that the front window would need raising over.
    if (current_) {
        const auto placed = makeWindow(front, frontToBack, true);
        updateContentWatch();
        return placed.value_or(true);
    }
    const auto placed = makeWindow(front, frontToBack, false);
    updateContentWatch();
    if (!placed) return true;
    FadeTiming t = timing();
    t.compositor = current_->window->isTranslucent();
    // Once it stands, a window for the first cross-fade is built while nothing else happens (and
    // after each cross-fade, when none waits).
    fadeWindow(current_->fade, current_->window.get(), 0.0, 1.0, t.showHide(), easeIn,
               [this](QWidget&) { MainQueue::async(this, [this] { prepareSpare(); }); });
    return *placed;
}

void FocusOverlayWin::prepareSpare() {
    if (!isShowing_ || !current_ || next_ || !spare_.empty() || !current_->window->isTranslucent()) return;
    if (!Compositor::isRunning() || !timing().animation) return; // swaps at once need none
    // The overlay fading out waits for the next cross-fade once it has gone.
    if (std::any_of(fading_.begin(), fading_.end(), [this](const std::unique_ptr<Overlay>& o) {
            return o->screen == current_->screen && o->window->isTranslucent();
        }))
        return;
    auto overlay = takeOverlay(current_->screen, true, current_->window->windowTitle());
    overlay->window->view()->pause(); // its frame is drawn on the worker now, not when it is needed
    overlay->window->prepareParked();
    spare_.push_back(std::move(overlay));
    dropSparesAtRest();
}

void FocusOverlayWin::hide() {
    isShowing_ = false;
    ++takeDowns_;
    if (next_) {
        fadeOut(false);
        current_ = std::move(next_);
    }
    if (current_) {
        FadeTiming t = timing();
        t.compositor = current_->window->isTranslucent();
        release(std::move(current_), t.showHide(), false);
    }
    updateContentWatch();
}

void FocusOverlayWin::closeAll() {
    hide();
    spareRestTimer_.reset();
    spare_.clear();
}

void FocusOverlayWin::hideAtOnce() {
    isShowing_ = false;
    ++takeDowns_;
    stillTimer_.reset();
    dirty_ = QRegion();
    if (next_) release(std::move(next_), 0, false);
    if (current_) release(std::move(current_), 0, false);
    // Fades under way end out of sight and let their windows go as usual.
    for (auto& overlay : fading_)
        overlay->window->park();
    // Content stays watched: an overlay comes back on the new workspace in a moment, and windows
    // are not set up anew each time.
}

void FocusOverlayWin::setAnchor(WindowNumber front, WindowNumber anchor) {
    anchor_ = {front, anchor};
}

WindowNumber FocusOverlayWin::anchorOf(const WindowData& front) const {
    return anchor_.first == front.wid && anchor_.second != 0 ? anchor_.second : front.wid;
}

bool FocusOverlayWin::isOverlayWindow(WindowNumber number) const {
    const auto holds = [number](const std::unique_ptr<Overlay>& o) {
        return o && o->window->number() == number;
    };
    return holds(current_) || holds(next_) || std::any_of(fading_.begin(), fading_.end(), holds) ||
           std::any_of(spare_.begin(), spare_.end(), holds);
}

void FocusOverlayWin::screenChanged(const ScreenChange& change) {
    if (change.content) {
        contentChanged(change.window);
        return;
    }
    if (change.workspace || !current_ || current_->window->isTranslucent() || next_) return;
    if (isOverlayWindow(change.window)) return;
    // The covered window's own moves are followed by the monitor (the cut-out moves with it).
    if (change.window != 0 && change.window == coveredTopLevel_) return;
    const QRegion screen(current_->screen.frame.toAlignedRect());
    dirty_ += (QRegion(change.before) + change.after).intersected(screen);
    if (dirty_.isEmpty()) return;
    // Read once the changes settle: a window dragged across the screen is read where it stops.
    stillTimer_ = Clock::shared().singleShot(stillSettleDelay, [this] { refreshStill(); });
}

void FocusOverlayWin::contentChanged(WindowNumber window) {
    if (!current_ || current_->window->isTranslucent() || next_ || isOverlayWindow(window)) return;
    // The window the overlay stands behind shows itself through the cut-out.
    if (window == 0 || window == coveredTopLevel_) return;
    pendingContent_.insert(window);
    scheduleContentRead();
}

void FocusOverlayWin::scheduleContentRead() {
    if (contentScheduled_ || pendingContent_.empty()) return;
    contentScheduled_ = true;
    const double wait = std::max(contentSettle, nextContentRead_ - Clock::shared().now());
    contentTimer_ = Clock::shared().singleShot(wait, [this] {
        contentScheduled_ = false;
        readContent();
    });
}

void FocusOverlayWin::readContent() {
    if (!current_ || current_->window->isTranslucent() || next_) {
        pendingContent_.clear();
        return;
    }
    if (current_->stillPending) return; // asked again once the first picture is in
    nextContentRead_ = Clock::shared().now() + contentInterval;
    const auto windows = std::exchange(pendingContent_, {});
    auto stacking = OverlayStacking::shared();
    const std::vector<WindowNumber> ignore = ownWindowNumbers();
    Overlay* raw = current_.get();
    const int request = raw->stillRequest;
    const QRect screen = raw->screen.frame.toAlignedRect();
    const QRegion hole(raw->front.bounds.toAlignedRect());
    for (WindowNumber window : windows) {
        WindowContent content = stacking->windowContent(window, ignore);
        if (content.isNull()) continue;
        QRegion visible;
        for (const QRect& r : content.visible)
            visible += r;
        visible = visible.intersected(screen) - hole;
        if (visible.isEmpty()) continue;
        // Read and put into the picture on the worker.
        const QPoint at = content.rect.topLeft() - screen.topLeft();
        const QRegion part = visible.translated(-screen.topLeft());
        auto pixels = std::make_shared<QImage>();
        FocusStillWork::run(
            [read = content.read, earlier = raw->still, at, part, pixels] {
                *pixels = toImage(read());
                return composeStill(*pixels, at, earlier.image(), part);
            },
            this,
            [this, raw, request, generation = stillGeneration_, at, part, pixels](QImage composed) {
                storeStill(raw, request, generation, std::move(composed), {pixels, at, part},
                           [this] { ++contentReads_; });
            });
    }
}

void FocusOverlayWin::updateContentWatch() {
    const bool on = isShowing_ && current_ && !current_->window->isTranslucent();
    if (on == contentWatched_) return;
    contentWatched_ = on;
    OverlayStacking::shared()->watchContent(on);
    if (!on) {
        pendingContent_.clear();
        contentTimer_.reset();
        contentScheduled_ = false;
        nextContentRead_ = 0; // a watch begun later owes no wait to reads of this one
    }
}

std::vector<WindowNumber> FocusOverlayWin::ownWindowNumbers() const {
    std::vector<WindowNumber> numbers;
    const auto add = [&numbers](const Overlay* overlay) {
        if (overlay) numbers.push_back(overlay->window->number());
    };
    add(current_.get());
    add(next_.get());
    for (const auto* overlays : {&fading_, &spare_})
        for (const auto& overlay : *overlays)
            add(overlay.get());
    return numbers;
}

void FocusOverlayWin::refreshStill() {
    if (refreshing_) return;                        // the read under way asks again when it ends
    if (current_ && current_->stillPending) return; // read once the first picture is in
    if (!current_ || current_->still.isNull() || next_ || !current_->window->isOnScreen()) {
        dirty_ = QRegion();
        return;
    }
    Overlay& overlay = *current_;
    const QRegion area = dirty_ - QRegion(overlay.front.bounds.toAlignedRect());
    dirty_ = QRegion();
    if (area.isEmpty()) return;
    // Opened: the windows below draw themselves there, then the screen is read.
    const ScreenRect& s = overlay.screen;
    QRegion opened;
    for (const QRect& r : area)
        opened += s.toPoints(r).translated(-s.toPoints(s.frame).topLeft()).toAlignedRect();
    overlay.window->setMask(overlayMask(s.toPoints(s.frame), s.toPoints(overlay.front.bounds)) - opened);
    refreshing_ = true;
    const int generation = stillGeneration_;
    stillTimer_ = Clock::shared().singleShot(exposeDelay, [this, area, generation] {
        if (generation != stillGeneration_ || !current_) {
            refreshing_ = false;
            dirty_ += area; // the picture was replaced meanwhile: read this part of the new one
            refreshStill();
            return;
        }
        readOpenedArea(area);
    });
}

void FocusOverlayWin::readOpenedArea(const QRegion& area) {
    const QRect part = area.boundingRect();
    const int generation = stillGeneration_;
    const QPoint origin = current_->screen.frame.toAlignedRect().topLeft();
    auto stacking = OverlayStacking::shared();
    // Read and put into the picture on the worker, where a packed picture is inflated too.
    FocusStillWork::run(
        [stacking, part, at = part.topLeft() - origin, live = area.translated(-origin),
         earlier = current_->still] {
            return composeStill(toImage(stacking->grabScreen(part)), at, earlier.image(), live);
        },
        this,
        [this, area, generation](QImage composed) {
            refreshing_ = false;
            if (generation != stillGeneration_ || !current_ || current_->still.isNull()) {
                if (current_) dirty_ += area;
            } else {
                setStill(*current_, std::move(composed));
                cutOut(*current_);
                ++stillRefreshes_;
            }
            if (!dirty_.isEmpty()) stillTimer_ = Clock::shared().singleShot(0, [this] { refreshStill(); });
        });
}

void FocusOverlayWin::setStill(Overlay& overlay, QImage still) {
    ++stillGeneration_;
    overlay.still = StillPixels(std::move(still));
    overlay.window->view()->setStill(overlay.still);
}

void FocusOverlayWin::follow(const WindowData& front, const std::vector<WindowData>& frontToBack) {
    if (!current_ || next_ || current_->front.wid != front.wid) return;
    current_->window->placeBelow(anchorOf(front));
    if (current_->front.bounds == front.bounds) return;
    const auto screen = screenForWindow(WindowSystem::shared()->screens(), front.bounds);
    if (screen && !(*screen == current_->screen)) {
        show(front, frontToBack); // moved to another screen: a new overlay there
        return;
    }
    // Copied while the cut-out still stands at the old place, which shows real pixels now.
    retakeStill(*current_, frontToBack);
    current_->front = front;
    cutOut(*current_);
}

std::optional<bool> FocusOverlayWin::makeWindow(const WindowData& front,
                                                const std::vector<WindowData>& frontToBack, bool isNext) {
    const ScreenRect screen =
        screenForWindow(WindowSystem::shared()->screens(), front.bounds).value_or(ScreenRect{});
    const bool translucent = Compositor::isRunning();
    FadeTiming t = timing();
    t.compositor = translucent;
    // Swapped at once anyway: the overlay on screen moves below the new window, so nothing is
    // mapped and nothing below it is exposed for a moment.
    if (isNext && current_ && t.crossfade() <= 0 && current_->screen == screen &&
        current_->window->isTranslucent() == translucent && current_->window->isOnScreen())
        return retarget(*current_, front, frontToBack); // a fade-in that runs goes on

    const QString title = AppIdentity::appName() + (isNext ? "FocusOverlayNext" : "FocusOverlayCurrent");
    auto overlay = takeOverlay(screen, translucent, title);
    overlay->front = front;
    // An opaque overlay shows at once with a plain dim, never an earlier picture; the screen is
    // copied before it shows and read off the main thread.
    if (!translucent) {
        // Copying the screen turns the event loop: Focus switched off there takes the overlays
        // down before this one is held, and it would stay up with Focus off. It goes unseen; an
        // overlay a new run put up meanwhile stays.
        const int takeDowns = takeDowns_;
        takeWholeStill(*overlay);
        if (takeDowns_ != takeDowns) {
            retire(std::move(overlay));
            return std::nullopt;
        }
        cutOut(*overlay);
    }
    overlay->window->setWindowOpacity(translucent ? 0.0 : 1.0);
    // Stacked before it is mapped, so it never covers the front window, and again after, in
    // case mapping raised it.
    const WindowNumber anchor = anchorOf(front);
    overlay->window->placeBelow(anchor);
    // The overlay it replaces goes below the same window first, so while it fades it never
    // stands over the new front window (after a workspace switch it may have).
    if (isNext && current_) current_->window->placeBelow(anchor);
    overlay->window->present();
    const bool placed = overlay->window->placeBelow(anchor);
    if (isNext) {
        next_ = std::move(overlay);
        crossfade();
    } else {
        current_ = std::move(overlay);
    }
    return placed;
}

std::unique_ptr<FocusOverlayWin::Overlay>
FocusOverlayWin::takeOverlay(const ScreenRect& screen, bool translucent, const QString& title) {
    std::erase_if(spare_, [](const std::unique_ptr<Overlay>& o) { return !screenIsThere(o->screen); });
    auto found = std::find_if(spare_.begin(), spare_.end(), [&](const std::unique_ptr<Overlay>& o) {
        return o->screen == screen && o->window->isTranslucent() == translucent;
    });
    if (found != spare_.end()) {
        auto overlay = std::move(*found);
        spare_.erase(found);
        overlay->window->setTitle(title);
        overlay->window->view()->restart();
        return overlay;
    }
    auto overlay = std::make_unique<Overlay>();
    overlay->screen = screen;
    const QRect geometry = screen.toPoints(screen.frame).toAlignedRect();
    overlay->window = std::make_unique<FocusOverlayWindow>(title, geometry, translucent);
    return overlay;
}

bool FocusOverlayWin::retarget(Overlay& overlay, const WindowData& front,
                               const std::vector<WindowData>& frontToBack) {
    overlay.window->view()->restart();
    // Copied while this overlay still stands behind the earlier window (a first picture still on
    // its way was copied before the overlay showed, so it holds).
    retakeStill(overlay, frontToBack);
    overlay.front = front;
    cutOut(overlay);
    return overlay.window->placeBelow(anchorOf(front));
}

void FocusOverlayWin::retire(std::unique_ptr<Overlay> overlay) {
    overlay->window->park();
    overlay->window->view()->pause();
    if (!isShowing_) return; // Focus went away: nothing to keep windows for
    if (!screenIsThere(overlay->screen)) return;
    const bool opaque = !overlay->window->isTranslucent();
    if (opaque) {
        // Its next use reads the screen anew: the hidden window keeps no picture meanwhile.
        overlay->still = StillPixels();
        overlay->window->view()->letGo();
    }
    // One waiting window of a kind per screen is all a cross-fade takes: each holds a screen's
    // pixels. The one just hidden stays.
    std::erase_if(spare_, [&](const std::unique_ptr<Overlay>& o) {
        return o->screen == overlay->screen && o->window->isTranslucent() == !opaque;
    });
    spare_.insert(spare_.begin(), std::move(overlay));
    if (spare_.size() > maxSpare) spare_.pop_back();
    dropSparesAtRest();
}

void FocusOverlayWin::dropSparesAtRest() {
    // A hidden window holds a screen's worth of window-system memory: while the front window stays,
    // the first change after a rest builds its window anew instead.
    spareRestTimer_ = Clock::shared().singleShot(spareKeep, [this] { spare_.clear(); });
}

void FocusOverlayWin::crossfade() {
    if (!next_) return;
    FadeTiming t = timing();
    t.compositor = next_->window->isTranslucent();
    const double d = t.crossfade();
    if (d <= 0) {
        next_->window->setWindowOpacity(1.0);
        fadeOut(false);
        current_ = std::move(next_);
        return;
    }
    Overlay* incoming = next_.get();
    fadeWindow(next_->fade, next_->window.get(), next_->window->windowOpacity(), 1.0, d, easeIn,
               [this, incoming](QWidget&) {
                   // A show or hide meanwhile may have moved or dropped it.
                   if (next_.get() != incoming) return;
                   fadeOut(true);
                   current_ = std::move(next_);
                   MainQueue::async(this, [this] { prepareSpare(); });
               });
    if (current_)
        fadeWindow(current_->fade, current_->window.get(), current_->window->windowOpacity(), crossfadeDim, d,
                   easeIn);
}

void FocusOverlayWin::fadeOut(bool slow) {
    if (!current_) return;
    FadeTiming t = timing();
    t.compositor = current_->window->isTranslucent();
    if (t.compositor && t.animation) {
        ++fadingOutCount_;
        const double d = t.fadeOut(fadingOutCount_, slow);
        release(std::move(current_), d, true);
    } else {
        release(std::move(current_), 0, false);
    }
}

void FocusOverlayWin::release(std::unique_ptr<Overlay> overlay, double duration, bool counted) {
    Overlay* raw = overlay.get();
    fading_.push_back(std::move(overlay));
    auto finish = [this, raw, counted] {
        raw->window->park();
        if (counted) --fadingOutCount_;
        // Moved on once the animation's own call has returned.
        MainQueue::async(this, [this, raw] {
            auto found = std::find_if(fading_.begin(), fading_.end(),
                                      [raw](const std::unique_ptr<Overlay>& o) { return o.get() == raw; });
            if (found == fading_.end()) return;
            auto done = std::move(*found);
            fading_.erase(found);
            retire(std::move(done));
        });
    };
    if (duration <= 0) {
        raw->fade.stop();
        finish();
        return;
    }
    fadeWindow(raw->fade, raw->window.get(), raw->window->windowOpacity(), 0.0, duration, easeIn,
               [finish](QWidget&) { finish(); });
}

void FocusOverlayWin::retakeStill(Overlay& overlay, const std::vector<WindowData>& frontToBack) {
    if (overlay.still.isNull() || overlay.stillPending) return;
    const QRect area = overlay.screen.frame.toAlignedRect();
    const QRect whole(QPoint(0, 0), area.size());
    // The screen shows the overlay's dimmed picture except where windows stand above it: only
    // that part is read again (all of it when the overlay is off the screen).
    QRegion live(whole);
    if (overlay.window->isOnScreen()) {
        std::vector<QRectF> bounds;
        std::optional<std::size_t> coveredIndex;
        for (std::size_t i = 0; i < frontToBack.size(); ++i) {
            bounds.push_back(frontToBack[i].bounds);
            if (!coveredIndex && frontToBack[i].wid == overlay.front.wid) coveredIndex = i;
        }
        live = liveRegion(overlay.front.bounds, bounds, coveredIndex)
                   .translated(-area.topLeft())
                   .intersected(whole);
    }
    const QRect part = live.boundingRect();
    if (part.isEmpty()) return;
    // Copied now, as the screen shows it; read and put into the picture on the worker.
    auto snapshot = OverlayStacking::shared()->snapshotScreen(part.translated(area.topLeft()));
    auto pixels = std::make_shared<QImage>();
    const QPoint at = part.topLeft();
    Overlay* raw = &overlay;
    FocusStillWork::run(
        [snapshot, pixels, at, earlier = overlay.still, live] {
            *pixels = toImage(snapshot());
            return composeStill(*pixels, at, earlier.image(), live);
        },
        this,
        [this, raw, request = overlay.stillRequest, generation = stillGeneration_, at, live,
         pixels](QImage composed) {
            storeStill(raw, request, generation, std::move(composed), {pixels, at, live}, {});
        });
}

void FocusOverlayWin::storeStill(Overlay* raw, int request, int generation, QImage composed, ReadPixels read,
                                 std::function<void()> stored) {
    // Only onto the picture of the same use of the overlay.
    if (raw != current_.get() && raw != next_.get()) return;
    if (raw->stillRequest != request || raw->still.isNull()) return;
    if (generation == stillGeneration_) {
        setStill(*raw, std::move(composed));
        if (stored) stored();
        return;
    }
    // Replaced meanwhile (content, another read): the pixels go over what it holds now, again on
    // the worker.
    FocusStillWork::run(
        [read, earlier = raw->still] {
            return composeStill(*read.pixels, read.at, earlier.image(), read.region);
        },
        this,
        [this, raw, request, generation = stillGeneration_, read, stored = std::move(stored)](QImage again) {
            storeStill(raw, request, generation, std::move(again), read, stored);
        });
}

void FocusOverlayWin::takeWholeStill(Overlay& overlay) {
    overlay.still = StillPixels();
    overlay.window->view()->setStill({});
    overlay.stillPending = true;
    const int request = ++wholeStillRequests_;
    overlay.stillRequest = request;
    Overlay* raw = &overlay;
    // An overlay taken down just now (a compositor that went, another screen) leaves the screen
    // before the copy is made: our own window requests are processed first.
    QGuiApplication::sync();
    auto snapshot = OverlayStacking::shared()->snapshotScreen(overlay.screen.frame.toAlignedRect());
    FocusStillWork::run([snapshot] { return toImage(snapshot()); }, this,
                        [this, raw, request](QImage image) {
                            // Never inside the call that asked: the overlay is held only once that has
                            // returned.
                            MainQueue::async(this, [this, raw, request, image = std::move(image)] {
                                // Dropped when the overlay went away or was taken for another use meanwhile
                                // (request numbers are never reused, so another overlay at the same place
                                // never matches).
                                if (raw != current_.get() && raw != next_.get()) return;
                                if (raw->stillRequest != request) return;
                                raw->stillPending = false;
                                setStill(*raw, image);
                                cutOut(*raw);
                                if (!dirty_.isEmpty()) refreshStill(); // changes heard while it was read
                                scheduleContentRead();
                            });
                        });
}

void FocusOverlayWin::cutOut(Overlay& overlay) {
    if (overlay.window->isTranslucent()) return;
    coveredTopLevel_ = OverlayStacking::shared()->topLevelOf(overlay.front.wid);
    const ScreenRect& s = overlay.screen;
    const QRectF holeInPoints = s.toPoints(overlay.front.bounds);
    overlay.window->setMask(overlayMask(s.toPoints(s.frame), holeInPoints));
}

} // namespace vl
