// The overlay windows: fades and cross-fades on the manual clock, ownership, and the opaque
// still with its cut-out when no compositor runs.
#include "Base/OwnWindowRegistry.h"
#include "Focus/FocusOverlayView.h"
#include "Focus/FocusOverlayWindow.h"
#include "FocusTestSupport.h"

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

    WindowData first, second, third;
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

    // A show during a cross-fade drops the next overlay at once.
    o.show(first, {first, third, second});
    auto* dropped = o.nextWindow();
    ASSERT_TRUE(dropped);
    const WindowNumber droppedNumber = dropped->number();
    o.show(second, {second, first, third});
    EXPECT_NE(o.overlayWindowNumber(), droppedNumber);
    EXPECT_FALSE(OwnWindowRegistry::contains(droppedNumber));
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
    EXPECT_FALSE(a->view()->still().isNull());
    EXPECT_FALSE(a->mask().contains(QPoint(150, 150)));
    EXPECT_TRUE(a->mask().contains(QPoint(50, 50)));
    EXPECT_EQ(stacking->grabs(), 1);

    // A new front window swaps at once; the still is taken once per change.
    o.show(second, {second, first});
    auto* b = o.currentWindow();
    EXPECT_NE(b, a);
    EXPECT_EQ(o.nextWindow(), nullptr);
    EXPECT_EQ(stacking->grabs(), 2);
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
