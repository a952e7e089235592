#include "SlideFixture.h"

using namespace vl;

namespace {

const QPointF away(1000, 300); // outside every shown frame below

// A window slid at one edge: where it is shown, where it is parked and the strip of it that
// stays on the 1920x1080 screen (default margin 10, at least 28 at the bottom).
struct Parked {
    const char* edge;
    QRectF shown;
    QRectF hidden;
    QRect strip;
    QPointF reveal; // the pointer there touches the edge along the window
    QPointF out;    // a drag by this much takes the window well away from its edge
};
const Parked edges[] = {
    {"left", {10, 200, 600, 400}, {-590, 200, 600, 400}, {0, 200, 10, 400}, {3, 400}, {700, 0}},
    {"right", {1310, 300, 600, 400}, {1910, 300, 600, 400}, {1910, 300, 10, 400}, {1917, 500}, {-900, 0}},
    {"bottom", {500, 670, 800, 400}, {500, 1052, 800, 400}, {500, 1052, 800, 28}, {900, 1077}, {0, -700}},
};

class SlideStripTest : public SlideFixture {
protected:
    WindowNumber park(const QRectF& shown) {
        const auto id = addWindow(shown);
        EXPECT_TRUE(pressShortcut(shown.center()));
        movePointer(away);
        pass(1.0);
        return id;
    }
    // A pointer move during a press reaches the pad and, as raw motion, the monitor too.
    void dragTo(const QPointF& at) {
        stacking->movePointer(at);
        monitor->handleMouseMove(at);
        drain();
    }
    void click(const QPointF& at, int button = 1) {
        EXPECT_TRUE(stacking->pressPointer(at, button)) << "no pad took the press";
        EXPECT_TRUE(stacking->releasePointer(at, button));
        drain();
    }
    void endSlide(WindowNumber id) {
        monitor->stop();
        desktop->removeWindow(id);
        drain();
    }
};

} // namespace

// Only while parked a window has a pad, exactly over the part of it left on screen, stacked right
// above it (a window in front keeps its own clicks), and gone with the slide or the window.
TEST_F(SlideStripTest, AParkedWindowAloneHasAPadOverItsStripAtEachEdge) {
    for (const Parked& p : edges) {
        SCOPED_TRACE(p.edge);
        const auto id = addWindow(p.shown);
        pressShortcut(p.shown.center());
        EXPECT_TRUE(stacking->pads().empty()) << "slid but still shown";
        movePointer(away);
        pass(1.0);
        ASSERT_EQ(frameOf(id), p.hidden);
        ASSERT_EQ(stacking->pads().size(), 1u);
        EXPECT_EQ(stacking->pads()[0].area, p.strip);
        EXPECT_EQ(stacking->pads()[0].above, id);

        const auto front = addWindow(QRectF(p.strip.center() - QPointF(2, 2), QSizeF(4, 4)));
        EXPECT_FALSE(stacking->pressPointer(p.strip.center()))
            << "the pad took a press meant for a window in front";
        stacking->releasePointer(p.strip.center());
        desktop->removeWindow(front);
        drain();

        movePointer(p.reveal);
        pass(0.3);
        ASSERT_EQ(frameOf(id), p.shown);
        EXPECT_TRUE(stacking->pads().empty()) << "revealed";
        movePointer(away);
        pass(1.0);
        EXPECT_EQ(stacking->pads().size(), 1u) << "parked again";

        desktop->removeWindow(id);
        drain();
        EXPECT_TRUE(monitor->hiddenWindows().empty());
        EXPECT_TRUE(stacking->pads().empty()) << "the window closed";
    }

    // Ended by the shortcut, by stopping, or minimized: no pad.
    const auto a = park(edges[0].shown);
    const auto b = park(edges[1].shown);
    ASSERT_EQ(stacking->pads().size(), 2u);
    desktop->setMinimized(b, true);
    movePointer(away);
    ASSERT_EQ(stacking->pads().size(), 1u);
    EXPECT_EQ(stacking->pads()[0].above, a);
    monitor->stop();
    EXPECT_TRUE(stacking->pads().empty());
}

// A left click anywhere on the strip brings the window back, whatever of it shows there; other
// buttons end on the pad and change nothing.
TEST_F(SlideStripTest, AClickOnTheStripRevealsTheWindowAtEachEdge) {
    for (const Parked& p : edges) {
        SCOPED_TRACE(p.edge);
        const auto id = park(p.shown);
        const QPointF on(p.strip.right() - 1, p.strip.top() + 1); // the far end of a title bar
        click(on, 3);
        pass(0.3);
        EXPECT_EQ(frameOf(id), p.hidden) << "a right click revealed it";

        click(on);
        pass(0.3);
        EXPECT_EQ(frameOf(id), p.shown);
        EXPECT_EQ(desktop->activeWindow(), id);
        EXPECT_EQ(monitor->hiddenWindows().size(), 1u) << "still slid";
        EXPECT_TRUE(stacking->pads().empty());
        endSlide(id);
    }
}

// A drag from the strip moves the window with the pointer, left alone by the edge reveal and hide
// while the button is down; once dropped away from its edge, the pointer leaving it undocks it or,
// with auto-undock off, slides it back.
TEST_F(SlideStripTest, ADragOnTheStripPullsTheWindowOutAtEachEdge) {
    for (const bool autoUndock : {true, false}) {
        SettingsStore::shared().setValue("slideAutoUndock", autoUndock);
        for (const Parked& p : edges) {
            SCOPED_TRACE(std::string(p.edge) + (autoUndock ? " auto-undock" : ""));
            const auto id = park(p.shown);
            const QPointF from = p.strip.center();
            ASSERT_TRUE(stacking->pressPointer(from));
            for (int step = 1; step <= 4; ++step) {
                dragTo(from + p.out * step / 4);
                EXPECT_EQ(frameOf(id), p.hidden.translated(p.out * step / 4)) << "step " << step;
            }
            stacking->releasePointer(from + p.out);
            pass(0.3);
            const QRectF dropped = p.hidden.translated(p.out);
            EXPECT_EQ(frameOf(id), dropped);
            EXPECT_TRUE(stacking->pads().empty()) << "no longer parked";

            movePointer(dropped.bottomRight() + QPointF(40, 40));
            pass(1.0);
            if (autoUndock) {
                EXPECT_TRUE(monitor->hiddenWindows().empty());
                EXPECT_EQ(frameOf(id), dropped);
            } else {
                EXPECT_EQ(frameOf(id), p.hidden);
                EXPECT_EQ(stacking->pads().size(), 1u);
            }
            endSlide(id);
        }
    }
}

// Whether a press that wanders is a click or a drag goes by the desktop's drag distance in
// points (10), so on a 2x desktop twice as many pixels.
TEST_F(SlideStripTest, APressIsADragOnlyPastTheDragDistanceInPoints) {
    struct Case {
        double scale;
        double wander; // pixels, downwards along the left edge
        bool drag;
    };
    const Parked& p = edges[0];
    for (const Case c : {Case{1, 6, false}, Case{1, 12, true}, Case{2, 12, false}, Case{2, 24, true}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.wander << " px");
        desktop->setScreenScale(0, c.scale);
        const auto id = park(p.shown);
        const QPointF from = p.strip.center();
        ASSERT_TRUE(stacking->pressPointer(from));
        dragTo(from + QPointF(0, c.wander));
        stacking->releasePointer(from + QPointF(0, c.wander));
        pass(0.3);
        EXPECT_EQ(frameOf(id), c.drag ? p.hidden.translated(0, c.wander) : p.shown);
        endSlide(id);
    }
}

// A parked window sent to a new hide frame (a wider margin) takes its pad along.
TEST_F(SlideStripTest, ThePadFollowsItsWindowToANewHideFrame) {
    const auto id = park(edges[0].shown);
    SettingsStore::shared().setValue("slideMargin", 20.0);
    monitor->relayoutHiddenWindows();
    movePointer(away);
    pass(1.0);
    EXPECT_EQ(frameOf(id), QRectF(-580, 200, 600, 400));
    ASSERT_EQ(stacking->pads().size(), 1u);
    EXPECT_EQ(stacking->pads()[0].area, QRect(0, 200, 20, 400));
}
