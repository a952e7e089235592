// Blur behind our translucent windows: asked only where the desktop offers it, in the window's
// rounded rectangle, again when the window is shown or resized, and taken back when unwanted.
#include "Components/BehindWindowBlur.h"
#include "Platform/BlurBehind.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <map>

using namespace vl;

namespace {

// Plays the desktop for these tests. The map holds the last region asked for each window, so a
// window has an entry only while its blur is held. clears also counts a clear for a window that
// has none.
class StubBlur final : public BlurBehind {
public:
    bool offered = true;
    std::map<WindowNumber, std::vector<QRect>> requested;
    int clears = 0;
    bool available() override { return offered; }
    bool request(WindowNumber window, const std::vector<QRect>& region) override {
        requested[window] = region;
        return true;
    }
    bool clear(WindowNumber window) override {
        requested.erase(window);
        ++clears;
        return true;
    }
};

class BehindWindowBlurTest : public ::testing::Test {
protected:
    void SetUp() override { BlurBehind::setShared(blur); }
    void TearDown() override { BlurBehind::setShared(nullptr); }
    std::shared_ptr<StubBlur> blur = std::make_shared<StubBlur>();
};

// Smallest rectangle around all the parts. The null rectangle it starts from adds nothing to a
// union, and an empty region gives it back unchanged.
QRect bounds(const std::vector<QRect>& region) {
    QRect united;
    for (const QRect& r : region)
        united = united.united(r);
    return united;
}

} // namespace

TEST_F(BehindWindowBlurTest, KeptInTheRoundedWindowWhileWantedAndOnlyWhereOffered) {
    bool wanted = true;
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(200, 100);
    // The condition captures wanted by reference, so changing the variable later changes the
    // answer without a second call to keep.
    BehindWindowBlur::keep(&window, 20, [&] { return wanted; });
    window.show();
    const WindowNumber number = WindowNumber(window.winId());
    ASSERT_TRUE(blur->requested.count(number));
    // This refers into the map entry, which a clear erases, so it is read only while the blur is
    // held.
    const auto& region = blur->requested[number];
    EXPECT_EQ(bounds(region), QRect(0, 0, 200, 100));
    EXPECT_GT(region.size(), 1u) << "the corners are left out";
    QRegion asked;
    for (const QRect& r : region)
        asked += r;
    // With a corner radius of 20 the arc's centre is (20, 20). The point (1, 1) is about 27 away
    // from it, so it falls outside the rounded shape.
    EXPECT_FALSE(asked.contains(QPoint(1, 1)));
    EXPECT_TRUE(asked.contains(QPoint(100, 50)));

    window.resize(300, 120); // asked again for the new size
    QCoreApplication::processEvents();
    EXPECT_EQ(bounds(blur->requested[number]), QRect(0, 0, 300, 120));

    wanted = false;
    // Changing the variable tells nobody. The new width brings a resize, and that is when the
    // condition is asked again.
    window.resize(310, 120);
    QCoreApplication::processEvents();
    EXPECT_FALSE(blur->requested.count(number));

    // Where the desktop does not blur, nothing is asked at all.
    wanted = true;
    blur->offered = false;
    // Blur is wanted again here, so only the missing offer can hold the request back. The count
    // shows that no clear is sent either.
    const int clears = blur->clears;
    window.resize(320, 120);
    QCoreApplication::processEvents();
    EXPECT_FALSE(blur->requested.count(number));
    EXPECT_EQ(blur->clears, clears);
}

TEST_F(BehindWindowBlurTest, AnOpaqueWindowAsksForNothing) {
    QWidget window;
    window.resize(100, 100);
    BehindWindowBlur::keep(&window, 8);
    window.show();
    EXPECT_TRUE(blur->requested.empty());
}
