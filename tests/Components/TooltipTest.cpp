/*
 * Checks the hover bubble in two parts: where it is placed, as pure geometry, and when it appears
 * and goes, on a hand-moved clock. A show request waits out its delay, then a bubble window is
 * created and faded in; a hide cancels a waiting request or fades the bubble out and destroys it.
 * The single Tooltip::shared() holds the waiting request and the current bubble, so the fixture
 * clears it after each test. The last test drives the same path through enter and leave events on
 * a widget.
 */
#include "Components/Tooltip.h"
#include "KitTestSupport.h"

namespace vl {
namespace {

class TooltipTest : public test::ManualClockTest {
protected:
    void TearDown() override {
        // A zero fade removes the bubble at once, so no time has to pass before the next test, and
        // tests that expect no window start without one.
        Tooltip::shared().fadeOut(0);
        test::ManualClockTest::TearDown();
    }
    // The first rectangle is the view within its window, the second the window's frame on the
    // screen. The bubble's fade in takes 0.1 s, counted after the delay.
    void showAfter(double delay, const QString& text = "Back") {
        Tooltip::shared().show(text, QRectF(10, 20, 30, 16), QRectF(100, 200, 400, 300), TooltipEdge::top,
                               delay, 0.1, 11);
    }
};

// The view's place is the frame's origin plus its own: 100 + 10 = 110 and 200 + 20 = 220. The
// bubble stands 6 off the asked edge and is centred along it, so on the left it is at x = 110 - 50
// - 6 = 54 and y = 228 - 10 = 218.
TEST(TooltipPlacement, BubbleSitsBesideTheViewAtEachEdgeUnclamped) {
    const QRectF view = Tooltip::screenRect(QRectF(10, 20, 30, 16), QRectF(100, 200, 400, 300));
    EXPECT_EQ(view, QRectF(110, 220, 30, 16));
    const QSizeF bubble(50, 20);
    struct Case {
        TooltipEdge edge;
        QPointF origin;
    } cases[] = {
        {TooltipEdge::left, {110 - 50 - 6, 228 - 10}},
        {TooltipEdge::right, {140 + 6, 228 - 10}},
        {TooltipEdge::top, {125 - 25, 220 - 20 - 6}},
        {TooltipEdge::bottom, {125 - 25, 236 + 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.edge));
        EXPECT_EQ(Tooltip::bubbleOrigin(view, bubble, c.edge), c.origin);
    }
    // A view at the screen's top-left corner: the bubble goes off screen and stays there.
    const QRectF corner(0, 0, 20, 20);
    EXPECT_LT(Tooltip::bubbleOrigin(corner, bubble, TooltipEdge::top).y(), 0);
    EXPECT_LT(Tooltip::bubbleOrigin(corner, bubble, TooltipEdge::left).x(), 0);
}

// What is shown is kept whole on the screen: to the other side of the view where the asked edge
// has no room (a browser window's button at the top of a 2x screen), then slid along the edge.
TEST(TooltipPlacement, BubbleIsKeptWholeOnTheScreen) {
    const QRectF screen(0, 0, 960, 540);
    const QSizeF bubble(50, 20);
    struct Case {
        const char* name;
        QRectF view;
        TooltipEdge edge;
        QPointF origin;
    } cases[] = {
        {"room where asked", QRectF(110, 220, 30, 16), TooltipEdge::top, {100, 194}},
        {"top edge: below", QRectF(100, 2, 30, 16), TooltipEdge::top, {90, 24}},
        {"bottom edge: above", QRectF(100, 530, 30, 10), TooltipEdge::bottom, {90, 504}},
        {"left edge: right of it", QRectF(4, 100, 30, 16), TooltipEdge::left, {40, 98}},
        {"right edge: left of it", QRectF(930, 100, 30, 16), TooltipEdge::right, {874, 98}},
        {"top-right corner: below, slid left", QRectF(940, 0, 20, 20), TooltipEdge::top, {910, 26}},
        {"top-left corner: below, slid right", QRectF(0, 0, 20, 20), TooltipEdge::top, {0, 26}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF origin = Tooltip::keptOnScreen(c.view, bubble, c.edge, screen);
        EXPECT_EQ(origin, c.origin);
        EXPECT_TRUE(screen.contains(QRectF(origin, bubble)));
    }
}

TEST_F(TooltipTest, ShowsOnlyAfterTheDelayAndFadesIn) {
    showAfter(0.3);
    advance(0.29);
    // No window exists during the delay, not even a hidden one.
    EXPECT_EQ(Tooltip::shared().tooltipWindow(), nullptr);
    advance(0.02);
    QWidget* bubble = Tooltip::shared().tooltipWindow();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->isVisible());
    // The bubble lets the mouse through, so it cannot take the hover away from the view it belongs
    // to.
    EXPECT_TRUE(bubble->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(bubble->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_LT(bubble->windowOpacity(), 1.0);
    EXPECT_TRUE(Tooltip::isOwnWindow(bubble->winId()));
    advance(0.1);
    EXPECT_DOUBLE_EQ(bubble->windowOpacity(), 1.0);
}

TEST_F(TooltipTest, LeavingBeforeTheDelayShowsNothing) {
    showAfter(0.3);
    advance(0.1);
    Tooltip::shared().hide(0.1);
    // Well past the 0.3 s delay, so a request that was only postponed by the hide would show
    // itself here.
    advance(1.0);
    EXPECT_EQ(Tooltip::shared().tooltipWindow(), nullptr);
    EXPECT_FALSE(Tooltip::shared().hasPendingShow());
}

TEST_F(TooltipTest, HideFadesOutThenForgetsTheWindow) {
    showAfter(0);
    advance(0.2);
    QWidget* bubble = Tooltip::shared().tooltipWindow();
    ASSERT_NE(bubble, nullptr);
    // Taken while the bubble lives, because the window is destroyed before its number is looked up
    // for the last time.
    const auto id = bubble->winId();
    Tooltip::shared().hide(0.1);
    test::drain();
    advance(0.05);
    EXPECT_EQ(Tooltip::shared().tooltipWindow(), bubble); // still there while fading
    EXPECT_TRUE(Tooltip::isOwnWindow(id));
    advance(0.06);
    EXPECT_EQ(Tooltip::shared().tooltipWindow(), nullptr);
    EXPECT_FALSE(Tooltip::isOwnWindow(id));
}

TEST_F(TooltipTest, ANewBubbleReplacesTheOldOneAtOnce) {
    showAfter(0, "First");
    advance(0.2);
    QPointer<QWidget> first = Tooltip::shared().tooltipWindow();
    showAfter(0.3, "Second");
    advance(0.1);
    EXPECT_EQ(Tooltip::shared().tooltipWindow(), first.data()); // stays until the second is presented
    advance(0.25);
    // A QPointer becomes null only when its object is destroyed, so the first bubble is gone and
    // not just hidden. The second came up 0.05 s ago, less than a 0.1 s fade, so the first did not
    // fade out.
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(Tooltip::shared().tooltipWindow(), nullptr);
}

TEST_F(TooltipTest, ZeroDurationDisappearsAtOnce) {
    showAfter(0);
    advance(0.01);
    ASSERT_NE(Tooltip::shared().tooltipWindow(), nullptr);
    Tooltip::shared().hide(0);
    test::drain();
    EXPECT_EQ(Tooltip::shared().tooltipWindow(), nullptr);
}

TEST_F(TooltipTest, AttachmentFollowsHoverAndWindowFrame) {
    QWidget host;
    host.resize(200, 100);
    auto* target = new QWidget(&host);
    target->setGeometry(10, 10, 40, 20);
    bool haveFrame = true;
    // No edge is set, and the placement checked below shows that the default is above the view.
    TooltipOptions options;
    options.text = "Reload";
    options.delay = 0.3;
    // The frame is made up, since the host is never shown. The flag is captured by reference, so
    // changing it later changes the answer the attachment gets at its next enter event.
    options.getWindowFrame = [&]() -> std::optional<QRectF> {
        if (!haveFrame) return std::nullopt;
        return QRectF(500, 400, 200, 100);
    };
    new TooltipAttachment(target, options);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(Tooltip::shared().hasPendingShow());
    advance(0.31);
    ASSERT_NE(Tooltip::shared().tooltipWindow(), nullptr);
    // Above the view at (510, 410, 40, 20).
    const QRect placed = Tooltip::shared().tooltipWindow()->geometry();
    EXPECT_LT(placed.bottom(), 410);
    EXPECT_NEAR(placed.center().x(), 530, 2);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(target, &leave);
    test::drain();
    advance(0.2);
    EXPECT_EQ(Tooltip::shared().tooltipWindow(), nullptr);

    haveFrame = false; // entering without a window frame behaves like leaving
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_FALSE(Tooltip::shared().hasPendingShow());

    auto* quiet = new QWidget(&host);
    new TooltipAttachment(quiet, options, false);
    QCoreApplication::sendEvent(quiet, &enter);
    EXPECT_FALSE(Tooltip::shared().hasPendingShow());
}

} // namespace
} // namespace vl
