// The overlay windows: fades and cross-fades on the manual clock, ownership, and the opaque
// still with its cut-out when no compositor runs.
#include "Base/OwnWindowRegistry.h"
#include "Focus/FocusOverlayView.h"
#include "Focus/FocusOverlayWindow.h"
#include "FocusTestSupport.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <thread>
#include <utility>

using namespace vl;
using namespace vl::test;

namespace {

class FocusOverlayWinTest : public FocusFixture {
protected:
    void SetUp() override {
        FocusFixture::SetUp();
        addApp(100, "org.example.Editor", "Editor");
        first = front(addWindow(100, "One", {100, 100, 600, 400}));
        second = front(addWindow(100, "Two", {300, 200, 600, 400}));
        third = front(addWindow(100, "Three", {500, 300, 400, 300}));
        SettingsStore::shared().setValue("focusDuration", 0.4);
    }
    WindowData front(WindowNumber wid) {
        const auto w = desktop->window(wid);
        WindowData d;
        d.wid = wid;
        d.pid = 100;
        d.bounds = w->bounds;
        return d;
    }
    static double alpha(FocusOverlayWindow* w) { return w ? w->windowOpacity() : -1; }
    // The still worker's jobs wait in `stillJobs` until runHeld().
    void holdStillWork() {
        FocusStillWork::setExecutor(
            [this](std::function<void()> work) { stillJobs.push_back(std::move(work)); });
    }
    void runHeld() {
        for (auto& job : std::exchange(stillJobs, {}))
            job();
        drainQueue();
    }
    WindowData first, second, third;
    std::vector<std::function<void()>> stillJobs;
};

} // namespace

TEST_F(FocusOverlayWinTest, FadesInCrossFadesAndFadesOutOnTheirTimings) {
    auto& o = overlay();
    o.show(first, {first});
    auto* a = o.currentWindow();
    ASSERT_TRUE(a);
    EXPECT_EQ(alpha(a), 0.0);
    advance(0.2);
    EXPECT_GT(alpha(a), 0.0);
    EXPECT_LT(alpha(a), 1.0);
    advance(0.25);
    EXPECT_EQ(alpha(a), 1.0);

    // A new front window: the next overlay fades in while the current dims to 0.7.
    o.show(second, {second, first});
    auto* b = o.nextWindow();
    ASSERT_TRUE(b);
    EXPECT_EQ(o.overlayWindowNumber(), b->number());
    advance(0.45);
    EXPECT_EQ(o.currentWindow(), b);
    EXPECT_EQ(alpha(b), 1.0);
    EXPECT_NEAR(alpha(a), 0.7, 0.03);
    EXPECT_EQ(o.fadingOutWindowsCount(), 1);
    // Alone, the released overlay fades out over 4 d.
    advance(1.5);
    EXPECT_GT(alpha(a), 0.0);
    EXPECT_EQ(o.fadingOutWindowsCount(), 1);
    advance(0.2);
    EXPECT_EQ(o.fadingOutWindowsCount(), 0);

    const WindowNumber bNumber = b->number();
    o.hide();
    EXPECT_FALSE(o.isShowing());
    EXPECT_EQ(o.currentWindow(), nullptr);
    EXPECT_TRUE(OwnWindowRegistry::contains(bNumber)); // fading out
    advance(0.45);
    EXPECT_FALSE(OwnWindowRegistry::contains(bNumber));
}

TEST_F(FocusOverlayWinTest, RapidChangesDropTheHalfFadedOverlayAndCrowdedFadesTakeTwiceTheDuration) {
    auto& o = overlay();
    o.show(first, {first});
    advance(0.5);
    o.show(second, {second, first});
    auto* halfFaded = o.nextWindow();
    advance(0.45); // the cross-fade ends: one overlay fading out (4 d)
    ASSERT_EQ(o.fadingOutWindowsCount(), 1);
    o.show(third, {third, second, first});
    EXPECT_NE(o.nextWindow(), halfFaded);
    advance(0.45); // a second fade starts while the first runs: 2 d
    EXPECT_EQ(o.fadingOutWindowsCount(), 2);
    advance(0.8);
    EXPECT_EQ(o.fadingOutWindowsCount(), 1); // the second one ended first
    advance(1.0);
    EXPECT_EQ(o.fadingOutWindowsCount(), 0);

    // A show during a cross-fade drops the next overlay at once; its window, taken again, starts
    // a new cross-fade from nothing below the newer front window.
    o.show(first, {first, third, second});
    auto* dropped = o.nextWindow();
    ASSERT_TRUE(dropped);
    advance(0.2);
    ASSERT_GT(alpha(dropped), 0.0);
    o.show(second, {second, first, third});
    auto* next = o.nextWindow();
    ASSERT_TRUE(next);
    EXPECT_EQ(alpha(next), 0.0);
    EXPECT_EQ(stacking->below(next->number()), second.wid);
    EXPECT_NE(o.currentWindow(), next);
}

TEST_F(FocusOverlayWinTest, WithoutAnimationShowAndHideFadeBrieflyAndSwapsAreAtOnce) {
    SettingsStore::shared().setValue("focusAnimation", false);
    auto& o = overlay();
    o.show(first, {first});
    advance(0.1);
    EXPECT_LT(alpha(o.currentWindow()), 1.0);
    advance(0.06);
    EXPECT_EQ(alpha(o.currentWindow()), 1.0);
    o.show(second, {second, first});
    EXPECT_EQ(o.nextWindow(), nullptr);
    EXPECT_EQ(alpha(o.currentWindow()), 1.0);
    EXPECT_EQ(o.fadingOutWindowsCount(), 0);
}

TEST_F(FocusOverlayWinTest, NothingShowsWhileFocusIsOff) {
    SettingsStore::shared().setValue("focus", false);
    overlay().show(first, {first});
    EXPECT_FALSE(overlay().isShowing());
    EXPECT_EQ(overlay().currentWindow(), nullptr);
}

TEST_F(FocusOverlayWinTest, OwnershipByNumberOrTitleOfTheHeldOverlaysAndByRegistryWhileFading) {
    auto& o = overlay();
    o.show(first, {first});
    auto* a = o.currentWindow();
    const WindowNumber aNumber = a->number();
    EXPECT_TRUE(o.isOwnWindow(aNumber, std::nullopt));
    EXPECT_TRUE(o.isOwnWindow(0xFFFFFF, a->windowTitle()));
    EXPECT_FALSE(o.isOwnWindow(0xFFFFFF, QString("Other")));
    EXPECT_TRUE(a->windowTitle().endsWith("FocusOverlayCurrent"));
    o.show(second, {second, first});
    EXPECT_TRUE(o.nextWindow()->windowTitle().endsWith("FocusOverlayNext"));
    advance(0.45);
    // Released and fading: no longer held, still ours for every window list.
    EXPECT_FALSE(o.isOwnWindow(aNumber, std::nullopt));
    EXPECT_TRUE(OwnWindowRegistry::contains(aNumber));
    advance(2);
    EXPECT_FALSE(a->isOnScreen());
    // Kept hidden for the next change, and still ours while it exists; gone once Focus stops.
    EXPECT_TRUE(OwnWindowRegistry::contains(aNumber));
    o.closeAll();
    advance(1);
    EXPECT_FALSE(OwnWindowRegistry::contains(aNumber));
}

TEST_F(FocusOverlayWinTest, WithoutCompositorTheOverlayIsAnOpaqueStillWithTheFrontWindowCutOut) {
    compositor = false;
    auto& o = overlay();
    o.show(first, {first});
    auto* a = o.currentWindow();
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->isTranslucent());
    EXPECT_EQ(alpha(a), 1.0);
    EXPECT_FALSE(a->mask().contains(QPoint(150, 150)));
    EXPECT_TRUE(a->mask().contains(QPoint(50, 50)));
    EXPECT_EQ(stacking->grabs(), 1);
    drainQueue(); // the picture comes back from the worker
    EXPECT_FALSE(a->view()->still().isNull());

    // A new front window swaps at once: the same window moves below it and is cut anew; the
    // still is taken once per change.
    o.show(second, {second, first});
    auto* b = o.currentWindow();
    EXPECT_EQ(b, a);
    EXPECT_EQ(o.nextWindow(), nullptr);
    EXPECT_EQ(stacking->grabs(), 2);
    EXPECT_EQ(stacking->below(b->number()), second.wid);
    EXPECT_FALSE(b->mask().contains(QPoint(350, 250)));
    EXPECT_TRUE(b->mask().contains(QPoint(150, 150))); // the earlier window is dimmed now

    // The front window moves: the cut-out follows and the still is taken again.
    WindowData moved = second;
    moved.bounds = {700, 300, 600, 400};
    o.follow(moved, {moved, first});
    EXPECT_EQ(o.currentWindow(), b);
    EXPECT_EQ(stacking->grabs(), 3);
    EXPECT_FALSE(b->mask().contains(QPoint(750, 350)));
    EXPECT_TRUE(b->mask().contains(QPoint(350, 250)));
}

TEST_F(FocusOverlayWinTest, AStillTakenAgainReadsOnlyWhereTheScreenShowsRealPixels) {
    compositor = false;
    auto& o = overlay();
    stacking->screenColor = 0xff808080;
    o.show(first, {first});
    drainQueue(); // the first picture comes back from the worker
    const QRgb grey = o.currentWindow()->view()->still().pixel(1000, 800);
    // The screen changes colour; what the overlay hides keeps its earlier picture, while the new
    // front window and the earlier one's cut-out are read again.
    stacking->screenColor = 0xffff0000;
    o.show(second, {second, first});
    const QImage& still = o.currentWindow()->view()->still();
    EXPECT_EQ(still.pixel(1000, 800), grey);           // under the overlay all along
    EXPECT_EQ(still.pixel(850, 550), qRgb(255, 0, 0)); // the new front window
    EXPECT_EQ(still.pixel(150, 150), qRgb(255, 0, 0)); // the earlier cut-out
    EXPECT_EQ(still.pixel(1300, 850), grey);           // outside both
    EXPECT_EQ(still.size(), QSize(1440, 900));
}

TEST_F(FocusOverlayWinTest, WindowsTakenAgainStandBelowTheNewFrontWindowWithFreshContent) {
    SettingsStore::shared().setValue("focusColor", "StaticGradient");
    auto& o = overlay();
    o.show(first, {first});
    advance(0.5);
    auto* a = o.currentWindow();
    // Once the first overlay stands, a window for the first cross-fade waits out of sight.
    ASSERT_EQ(o.spareWindowsCount(), 1u);
    o.show(second, {second, first});
    auto* b = o.nextWindow();
    EXPECT_EQ(o.spareWindowsCount(), 0u);
    advance(0.45 + 1.7); // the cross-fade and the 4 d fade-out of the first overlay
    ASSERT_EQ(o.fadingOutWindowsCount(), 0);
    ASSERT_FALSE(a->isOnScreen());
    // The first overlay waits for the next cross-fade; while it faded out, no other was made.
    EXPECT_EQ(o.spareWindowsCount(), 1u);
    const auto before = a->view()->staticOpacities();

    // The third front window gets the waiting window: below it, fading in from nothing, with the
    // next overlay's title and a new draw of the gradient.
    o.show(third, {third, second, first});
    ASSERT_EQ(o.nextWindow(), a);
    EXPECT_TRUE(a->isOnScreen());
    EXPECT_EQ(alpha(a), 0.0);
    EXPECT_EQ(stacking->below(a->number()), third.wid);
    EXPECT_TRUE(a->windowTitle().endsWith("FocusOverlayNext"));
    EXPECT_TRUE(OwnWindowRegistry::contains(a->number(), a->windowTitle()));
    EXPECT_TRUE(a->view()->isVisible());
    EXPECT_NE(a->view()->staticOpacities(), before);
    EXPECT_EQ(o.overlayWindowNumber(), a->number());
    EXPECT_EQ(o.currentWindow(), b);
    advance(0.45);
    EXPECT_EQ(o.currentWindow(), a);
    EXPECT_EQ(alpha(a), 1.0);
    EXPECT_EQ(o.coveredWindow()->wid, third.wid);

    // Without a compositor a waiting translucent window is not taken: it would show black.
    compositor = false;
    o.hide();
    advance(2);
    const std::size_t waiting = o.spareWindowsCount();
    o.show(first, {first, third, second});
    EXPECT_FALSE(o.currentWindow()->isTranslucent());
    advance(0.5);
    EXPECT_EQ(o.spareWindowsCount(), waiting); // swaps at once: nothing is made ready ahead
}

// Over a compositor a window waiting hidden for its next use holds no frame and draws nothing: a
// look changed meanwhile is what it shows when it is taken, and a moving gradient waits paused.
TEST_F(FocusOverlayWinTest, AWindowWaitingHiddenHoldsNoFrameAndShowsTheLookAsItStands) {
    auto& o = overlay();
    o.show(first, {first});
    auto* window = o.currentWindow();
    auto* view = window->view();
    const QColor before = view->content().pixelColor(300, 300);
    o.show(second, {second, first});
    advance(3);
    ASSERT_FALSE(window->isOnScreen());
    EXPECT_EQ(view->heldImages(), 0);
    SettingsStore::shared().setValue("focusColor", "DynamicGradient");
    view->restart();
    EXPECT_EQ(view->heldImages(), 0);
    EXPECT_NE(view->content().pixelColor(300, 300), before);
    EXPECT_TRUE(view->isAnimating());
    view->pause();
    EXPECT_FALSE(view->isAnimating());
}

// With Focus on but nothing to cover, the hidden windows wait a while for the next front window,
// then go. A window taken again shows the moving gradient at once from the frame it kept; one
// made anew draws its first frame as it is made.
TEST_F(FocusOverlayWinTest, WhileNothingShowsTheHiddenWindowsWaitThenGo) {
    SettingsStore::shared().setValue("focusColor", "DynamicGradient");
    auto& o = overlay();
    o.show(first, {first});
    advance(0.5);
    drainQueue();
    ASSERT_EQ(o.spareWindowsCount(), 1u);

    o.hide();
    advance(FocusOverlayWin::spareKeep / 2);
    EXPECT_EQ(o.spareWindowsCount(), 1u);
    o.show(second, {second, first});
    ASSERT_TRUE(o.currentWindow());
    EXPECT_FALSE(o.currentWindow()->view()->content().isNull());
    EXPECT_TRUE(o.currentWindow()->view()->isAnimating());

    o.hide();
    advance(FocusOverlayWin::spareKeep + 1);
    EXPECT_EQ(o.spareWindowsCount(), 0u);
    EXPECT_EQ(o.currentWindow(), nullptr);
    o.show(third, {third});
    ASSERT_TRUE(o.currentWindow());
    EXPECT_FALSE(o.currentWindow()->view()->content().isNull());
    EXPECT_TRUE(o.currentWindow()->view()->isAnimating());
}

// The first picture of an opaque overlay is copied before the overlay shows and read off the main
// thread: until it is in, the overlay shows a plain dim (never a picture of an earlier use), with
// the front window already cut out; what it brings is the screen as it was when the overlay came.
TEST_F(FocusOverlayWinTest, TheFirstPictureIsReadOffTheMainThreadWhileAPlainDimShows) {
    compositor = false;
    std::vector<std::function<void()>> held;
    FocusStillWork::setExecutor([&held](std::function<void()> work) { held.push_back(std::move(work)); });
    const auto runHeld = [&] {
        auto jobs = std::move(held);
        held.clear();
        for (auto& job : jobs)
            job();
        drainQueue();
    };
    auto& o = overlay();
    stacking->screenColor = 0xff204060;
    o.show(first, {first});
    auto* a = o.currentWindow();
    ASSERT_TRUE(a && a->isOnScreen());
    EXPECT_EQ(stacking->grabs(), 0) << "copied here, read by the worker";
    EXPECT_TRUE(a->view()->still().isNull());
    EXPECT_FALSE(a->mask().contains(QPoint(150, 150)));
    // The front window moves while the picture is on its way: the cut-out follows, and nothing is
    // read while the overlay covers the screen with its dim.
    WindowData moved = first;
    moved.bounds = {700, 300, 600, 400};
    o.follow(moved, {moved});
    stacking->screenColor = 0xffff0000; // the screen as the overlay covers it now
    runHeld();
    EXPECT_EQ(stacking->grabs(), 1);
    ASSERT_FALSE(a->view()->still().isNull());
    EXPECT_EQ(a->view()->still().pixel(100, 800), qRgb(0x20, 0x40, 0x60));
    EXPECT_FALSE(a->mask().contains(QPoint(750, 350)));

    // Taken for the other screen and back: the window waiting for this screen shows no earlier
    // picture while the new one is read.
    const WindowData elsewhere = front(addWindow(100, "Four", {1600, 100, 400, 300}));
    o.show(elsewhere, {elsewhere, moved});
    drainQueue();
    ASSERT_NE(o.currentWindow(), a);
    ASSERT_EQ(o.spareWindowsCount(), 1u);
    stacking->screenColor = 0xff00ff00;
    o.show(second, {second, elsewhere});
    ASSERT_EQ(o.currentWindow(), a);
    EXPECT_TRUE(a->view()->still().isNull());
    // A picture asked for by an earlier use never lands on a later one.
    o.show(elsewhere, {elsewhere, second});
    drainQueue();
    stacking->screenColor = 0xff0000ff;
    o.show(third, {third, elsewhere});
    ASSERT_EQ(o.currentWindow(), a);
    // Every read but the one just asked for ends first, this screen's earlier one among them.
    ASSERT_GE(held.size(), 2u);
    for (std::size_t i = 0; i + 1 < held.size(); ++i)
        held[i]();
    held.erase(held.begin(), held.end() - 1);
    drainQueue();
    EXPECT_TRUE(a->view()->still().isNull());
    runHeld();
    EXPECT_EQ(a->view()->still().pixel(100, 800), qRgb(0, 0, 255));
}

// Without a compositor the interface thread draws no frame of the overlay: the plain dim, each
// picture with its blur and each change of look are drawn whole on the worker, and painting only
// copies the last frame. A new picture shows once its blurred frame is in; until then the earlier
// frame stays, so it never shows sharp. Changes that come while a frame is drawn are drawn
// together in the next one.
TEST_F(FocusOverlayWinTest, FramesAreDrawnOnTheWorkerAndPaintingOnlyCopiesTheLastOne) {
    compositor = false;
    std::vector<std::function<void()>> held;
    FocusStillWork::setExecutor([&held](std::function<void()> work) { held.push_back(std::move(work)); });
    // As the pool does: on a thread of its own, the answers queued to the interface thread.
    const auto runHeld = [&] {
        auto jobs = std::exchange(held, {});
        std::thread worker([&jobs] {
            for (auto& job : jobs)
                job();
        });
        worker.join();
        drainQueue();
    };
    const int drawnHere = focusFramesDrawnOnInterfaceThread();
    auto& o = overlay();
    stacking->screenColor = 0xff3060a0;
    o.show(first, {first});
    auto* a = o.currentWindow();
    ASSERT_TRUE(a && a->isOnScreen());
    auto* view = a->view();
    const auto shows = [a] { return a->grab().toImage(); };
    EXPECT_TRUE(view->content().isNull());
    EXPECT_FALSE(shows().isNull()); // a draft of the plain dim
    runHeld();                      // the plain dim and the screen's picture
    ASSERT_FALSE(view->still().isNull());
    ASSERT_EQ(held.size(), 1u) << "the picture's frame is being drawn";
    const QImage plain = shows();
    runHeld();
    EXPECT_TRUE(view->isUpToDate());
    const QImage picture = shows();
    EXPECT_NE(picture, plain);

    // A new front window: the picture is read again; the frame before stays until the new one,
    // blurred, is in.
    stacking->screenColor = 0xffe0c020;
    o.show(second, {second, first});
    ASSERT_EQ(o.currentWindow(), a);
    runHeld(); // the read
    ASSERT_EQ(held.size(), 1u);
    EXPECT_FALSE(view->isUpToDate());
    EXPECT_EQ(shows(), picture);
    runHeld();
    EXPECT_TRUE(view->isUpToDate());
    EXPECT_NE(shows(), picture);

    // Two steps of the opacity slider while a frame is drawn: one frame more, of the last.
    for (double opacity : {0.3, 0.4}) {
        SettingsStore::shared().setValue("focusOpacity", opacity);
        NotificationCenter::shared().post("FocusConfigChanged");
    }
    EXPECT_EQ(held.size(), 1u);
    runHeld();
    EXPECT_EQ(held.size(), 1u);
    runHeld();
    EXPECT_TRUE(held.empty());
    EXPECT_TRUE(view->isUpToDate());
    EXPECT_EQ(focusFramesDrawnOnInterfaceThread(), drawnHere);
}

// Without a compositor, what a background window draws reaches the overlay's picture from the
// copy the window system keeps of it: a moment after it draws, where no other window stands in
// front of it, then at most once per interval however often it draws, its last drawing included.
TEST_F(FocusOverlayWinTest, WhatABackgroundWindowDrawsReachesThePictureAtAModestRate) {
    compositor = false;
    auto& o = overlay();
    const int readsAtStart = o.contentReads(); // the count runs on from earlier tests
    stacking->screenColor = 0xff808080;
    // As the monitor does while it runs.
    const Observation changes =
        stacking->observeScreenChanges([&o](const ScreenChange& c) { o.screenChanged(c); });
    // `second` (300,200 600x400) stands behind `third` (500,300 400x300); `first` is in front.
    o.show(first, {first, third, second});
    drainQueue();
    EXPECT_TRUE(stacking->contentWatched());
    const auto still = [&] { return o.currentWindow()->view()->still(); };
    const QPoint shown(850, 250);      // of `second`, in front of everything else there
    const QPoint underThird(800, 550); // of `second`, under `third`
    stacking->drawIn(second.wid, 0xffff0000);
    drainQueue();
    advance(FocusOverlayWin::contentSettle);
    EXPECT_EQ(o.contentReads(), readsAtStart + 1);
    EXPECT_EQ(still().pixel(shown), qRgb(255, 0, 0));
    EXPECT_EQ(still().pixel(underThird), qRgb(128, 128, 128));
    // The front window draws through its cut-out: nothing to read.
    stacking->drawIn(first.wid, 0xff00ff00);
    drainQueue();
    advance(FocusOverlayWin::contentInterval);
    EXPECT_EQ(o.contentReads(), readsAtStart + 1);

    // Drawing twenty times a second for three seconds: one read per interval, and the last
    // colour shows once it stops.
    const int before = o.contentReads();
    for (int i = 0; i < 60; ++i) {
        stacking->drawIn(second.wid, 0xff000000u | std::uint32_t(i + 1));
        drainQueue();
        advance(0.05);
    }
    advance(FocusOverlayWin::contentInterval);
    EXPECT_LE(o.contentReads() - before, 4);
    EXPECT_GE(o.contentReads() - before, 2);
    EXPECT_EQ(still().pixel(shown), qRgb(0, 0, 60));

    // Nothing is watched without an opaque overlay.
    o.hide();
    EXPECT_FALSE(stacking->contentWatched());
    compositor = true;
    o.show(first, {first});
    EXPECT_FALSE(stacking->contentWatched());
}

// Without a compositor a window hidden for later use keeps no picture (its next use reads the
// screen anew), and it goes a while after it was hidden even while Focus shows on: a hidden
// window still holds a screen's worth of the window system's memory.
TEST_F(FocusOverlayWinTest, AHiddenOpaqueWindowKeepsNoPictureAndGoesAfterAWhile) {
    compositor = false;
    auto& o = overlay();
    stacking->screenColor = 0xff204060;
    o.show(first, {first});
    drainQueue();
    auto* a = o.currentWindow();
    ASSERT_FALSE(a->view()->still().isNull());
    const QColor before = a->view()->content().pixelColor(100, 800);
    const WindowData elsewhere = front(addWindow(100, "Four", {1600, 100, 400, 300}));
    o.show(elsewhere, {elsewhere, first});
    drainQueue();
    ASSERT_NE(o.currentWindow(), a);
    ASSERT_EQ(o.spareWindowsCount(), 1u);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(a->view()->still().isNull());
    EXPECT_LE(a->view()->heldImages(), 1); // the plain dim it shows first when taken again

    // Taken again within the while: the screen is read anew and drawn.
    advance(FocusOverlayWin::spareKeep / 2);
    stacking->screenColor = 0xff00ff00;
    o.show(second, {second, elsewhere});
    drainQueue();
    ASSERT_EQ(o.currentWindow(), a);
    EXPECT_EQ(a->view()->still().pixel(100, 800), qRgb(0, 255, 0));
    EXPECT_TRUE(a->view()->isUpToDate());
    // As a new window shows it, and not as the earlier use did.
    FocusOverlayView fresh(a->view()->still().size());
    fresh.setStill(a->view()->still());
    drainQueue();
    EXPECT_EQ(a->view()->content(), fresh.content());
    EXPECT_NE(a->view()->content().pixelColor(100, 800), before);

    // Hidden again, it goes once the while has passed, the overlay on the other screen staying.
    o.show(elsewhere, {elsewhere, second});
    drainQueue();
    ASSERT_EQ(o.spareWindowsCount(), 1u);
    QPointer<FocusOverlayWindow> hidden(a);
    advance(FocusOverlayWin::spareKeep - 1);
    EXPECT_EQ(o.spareWindowsCount(), 1u);
    advance(2);
    EXPECT_EQ(o.spareWindowsCount(), 0u);
    EXPECT_TRUE(hidden.isNull());
    EXPECT_TRUE(o.isShowing());
    ASSERT_TRUE(o.currentWindow());
    EXPECT_TRUE(o.currentWindow()->isOnScreen());
}

// Over a compositor an overlay keeps no screen-sized image beside its window's pixels, whatever
// its colour: each paint draws it straight into them (where it cannot, as on this test platform,
// the moving gradient keeps its step's frame for the paints until its next). The window kept ready for the
// next cross-fade goes once the front window has stayed a while, Focus still showing; the next change builds
// one anew and cross-fades as before.
TEST_F(FocusOverlayWinTest, OverACompositorNothingScreenSizedIsKeptAndTheWaitingWindowGoesAtRest) {
    auto& o = overlay();
    for (const char* colour : {"Solid", "StaticGradient", "DynamicGradient"}) {
        SCOPED_TRACE(colour);
        const int mayHold = QString::fromLatin1(colour) == "DynamicGradient" ? 1 : 0;
        SettingsStore::shared().setValue("focusColor", colour);
        o.show(first, {first});
        advance(1);
        drainQueue();
        FocusOverlayWindow* shown = o.currentWindow();
        ASSERT_TRUE(shown && shown->isTranslucent() && shown->isOnScreen());
        shown->repaint();
        EXPECT_LE(shown->view()->heldImages(), mayHold);
        ASSERT_EQ(o.spareWindowsCount(), 1u);

        advance(FocusOverlayWin::spareKeep);
        EXPECT_EQ(o.spareWindowsCount(), 0u);
        ASSERT_EQ(o.currentWindow(), shown);
        EXPECT_TRUE(shown->isOnScreen());

        o.show(second, {second, first});
        ASSERT_TRUE(o.nextWindow());
        EXPECT_NE(o.nextWindow(), shown);
        advance(3);
        drainQueue();
        ASSERT_TRUE(o.currentWindow() && o.currentWindow()->isOnScreen());
        EXPECT_LE(o.currentWindow()->view()->heldImages(), mayHold);
        EXPECT_EQ(o.spareWindowsCount(), 1u);
        o.closeAll();
        advance(3);
    }
}

// A window that stood over a screen no longer there (a monitor unplugged) would never be taken
// again: it goes once it is off the screen, with or without a compositor.
TEST_F(FocusOverlayWinTest, AWindowForAScreenThatWentAwayIsNotKept) {
    auto& o = overlay();
    const WindowData elsewhere = front(addWindow(100, "Four", {1600, 100, 400, 300}));
    for (const bool withCompositor : {false, true}) {
        compositor = withCompositor;
        o.show(elsewhere, {elsewhere});
        advance(1);
        QPointer<FocusOverlayWindow> unplugged(o.currentWindow());
        ASSERT_TRUE(unplugged);
        desktop->removeScreen(1);
        o.show(first, {first, elsewhere});
        advance(3); // the cross-fade and fade-out, with a compositor
        EXPECT_NE(o.currentWindow(), unplugged.data()) << withCompositor;
        EXPECT_TRUE(unplugged.isNull()) << withCompositor;
        o.hide();
        advance(FocusOverlayWin::spareKeep + 1);
        desktop->addScreen({1440, 0, 1920, 1080}, {1440, 0, 1920, 1080});
    }
}
