// When the screens change, every shown window of ours ends whole on one screen: the screens are
// the simulated desktop's, the windows real (offscreen) widgets.
#include "Components/ScreenKeeper.h"
#include "Platform/Sim/SimDesktop.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vl {
namespace {

const QRectF left(0, 0, 1920, 1080);
// The lowest 30 pixels are taken, so a window that must fit whole may be at most 1050 high here.
const QRectF leftVisible(0, 0, 1920, 1050); // a panel at the bottom
// Starts exactly where the left screen ends, so a window can lie across the shared edge.
const QRectF right(1920, 0, 1920, 1080);

class ScreenKeeperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new desktop for each test, installed as the shared window system so that the code
        // under test sees these screens and this pointer.
        desktop = std::make_shared<sim::SimDesktop>();
        WindowSystem::setShared(desktop);
    }
    void TearDown() override { WindowSystem::setShared(nullptr); }

    // Shows a window whose outer frame, decoration included, lies at the given rectangle, because
    // the expectations compare frameGeometry(). The caller owns the window even when it has a
    // parent.
    std::unique_ptr<QWidget> shownAt(const QRectF& frame, QWidget* parent = nullptr,
                                     Qt::WindowFlags flags = Qt::Window) {
        auto window = std::make_unique<QWidget>(parent, flags);
        window->setGeometry(frame.toRect());
        window->show();
        // The frame at `frame`: the platform draws one around the window.
        const QRect outer = window->frameGeometry(), inner = window->geometry();
        // The margins are known only once the window is shown, so it is placed a second time,
        // smaller by them. With a border of 2 on the left and a title bar of 20, the inner area
        // starts 2 further right and 20 further down.
        window->setGeometry(frame.toRect().adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                                                    inner.right() - outer.right(),
                                                    inner.bottom() - outer.bottom()));
        return window;
    }

    std::shared_ptr<sim::SimDesktop> desktop;
};

TEST_F(ScreenKeeperTest, AfterEachChangeEveryShownWindowLiesWholeOnAScreen) {
    struct Case {
        const char* what;
        std::vector<std::pair<QRectF, QRectF>> screens; // frame, visible frame
        QPointF pointer;
        std::function<void(sim::SimDesktop&)> change;
        QRectF before;
        QRectF after;
        bool setSize = false; // held at its size, as a settings window holding a page is
    };
    // Places are kept relative to the screen: 2400 is 480 into the right monitor and becomes 480
    // on the left one. A window that sticks out is pushed in just far enough: 400 wide at 1700
    // would end at 2100, so it moves to 1920 - 400 = 1520. Only one that is too large is shrunk.
    const Case cases[] = {
        {"the launcher's monitor unplugged: the same place on the pointer's monitor",
         {{left, left}, {right, right}},
         {900, 500},
         [](sim::SimDesktop& d) { d.removeScreen(1); },
         {2400, 300, 560, 400},
         {480, 300, 560, 400}},
        {"a window across the edge, its own monitor kept: moved in from the edge",
         {{left, leftVisible}, {right, right}},
         {900, 500},
         [](sim::SimDesktop& d) { d.removeScreen(1); },
         {1700, 100, 400, 300},
         {1520, 100, 400, 300}},
        {"the right monitor at a lower resolution, tops aligned (unequal heights)",
         {{left, leftVisible}, {right, right}},
         {2600, 300},
         [](sim::SimDesktop& d) {
             // The expected place follows from the window's centre, 480 and 800 into the old
             // screen, scaled to 320 and 533 in the new one. That puts the left edge at 1920 + 120
             // = 2040; the top would be 333 but is held at 720 - 400 = 320 to fit.
             d.setScreenFrame(1, {1920, 0, 1280, 720}, {1920, 0, 1280, 720});
         },
         {2200, 600, 400, 400},
         {2040, 320, 400, 400}},
        {"one above the other, the lower one unplugged",
         {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, {{0, 1080, 1920, 1080}, {0, 1080, 1920, 1080}}},
         {500, 500},
         [](sim::SimDesktop& d) { d.removeScreen(1); },
         {100, 1500, 800, 600},
         {100, 420, 800, 600}},
        {"a window filling the unplugged monitor: shrunk into what is left",
         {{left, leftVisible}, {right, right}},
         {900, 500},
         [](sim::SimDesktop& d) { d.removeScreen(1); },
         right,
         leftVisible},
        {"a window held at a set size larger than the monitor left: shrunk into it all the same",
         {{left, leftVisible}, {{1920, 0, 800, 600}, {1920, 0, 800, 600}}},
         {900, 500},
         [](sim::SimDesktop& d) { d.removeScreen(0); },
         {1000, 200, 1200, 900},
         {1920, 0, 800, 600},
         true},
        {"the pointer left behind where the monitor was: the remaining one",
         {{left, leftVisible}, {right, right}},
         {3000, 500},
         [](sim::SimDesktop& d) { d.removeScreen(1); },
         {1920, 0, 960, 1080},
         {0, 0, 960, 1050}},
        {"a monitor plugged in: nothing moves",
         {{left, leftVisible}},
         {900, 500},
         [](sim::SimDesktop& d) { d.addScreen(right, right); },
         {1500, 200, 400, 300},
         {1500, 200, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one desktop, so the screens of the previous case go first. The rest move
        // up after each removal, hence always index 0.
        while (!desktop->screens().empty())
            desktop->removeScreen(0);
        for (const auto& [frame, visible] : c.screens)
            desktop->addScreen(frame, visible);
        // Made new for each case, while the old screens are still in place, so nothing is
        // remembered from the case before.
        ScreenKeeper keeper;
        auto window = shownAt(c.before);
        // A fixed size is a minimum and a maximum at once, so the window can shrink only if that
        // hold is loosened.
        if (c.setSize) window->setFixedSize(window->size());
        c.change(*desktop);
        desktop->setPointer(c.pointer);
        // Called by hand once both the screens and the pointer are in their new state, since the
        // outcome may depend on either.
        keeper.screensChanged();
        EXPECT_EQ(QRectF(window->frameGeometry()), c.after);
    }
}

// A sheet goes along with its parent and keeps its place on it; windows that are not shown,
// and overlays that let the clicks through, are left where they are.
TEST_F(ScreenKeeperTest, SheetsFollowTheirParentHiddenWindowsAndOverlaysStay) {
    desktop->addScreen(left, left);
    desktop->addScreen(right, right);
    desktop->setPointer({900, 500});
    ScreenKeeper keeper;
    auto parent = shownAt({2400, 300, 560, 400});
    // Declared after its parent and so destroyed first, which takes it off the parent's list of
    // children before the parent goes.
    auto sheet = shownAt({2480, 350, 400, 200}, parent.get(), Qt::Dialog);
    auto hidden = shownAt({2400, 300, 560, 400});
    // shownAt() always shows the window, so it is hidden afterwards and keeps its place on the
    // right screen.
    hidden->hide();
    auto overlay =
        shownAt(right, nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    desktop->removeScreen(1);
    keeper.screensChanged();
    EXPECT_EQ(parent->frameGeometry(), QRect(480, 300, 560, 400));
    // The sheet was 80 to the right of its parent and 50 below its top, and still is: 480 + 80 =
    // 560 and 300 + 50 = 350.
    EXPECT_EQ(sheet->frameGeometry(), QRect(560, 350, 400, 200));
    EXPECT_EQ(hidden->frameGeometry(), QRect(2400, 300, 560, 400));
    EXPECT_EQ(overlay->frameGeometry(), right.toRect());
}

} // namespace
} // namespace vl
