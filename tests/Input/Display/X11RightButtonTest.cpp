// The right button for mouse gestures on the test desktop: what the claim costs while the
// button is up, and a button that another program holds.
#include "X11SourceFixture.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

namespace {

class X11RightButton : public X11SourceFixture {
protected:
    void SetUp() override {
        X11SourceFixture::SetUp();
        if (setUpStopped()) return;
        // As mouse gestures listen: presses, drags and releases of the right button.
        listener = std::make_shared<MouseListener>(
            std::vector{MouseEventType::rightDown, MouseEventType::rightDragged, MouseEventType::rightUp},
            [this](MouseEventType type, const InputEvent& e) -> const InputEvent* {
                if (type == MouseEventType::rightDragged) ++drags;
                return &e;
            });
        manager->addMouseListener(listener);
    }
    void TearDown() override {
        injector.button(3, false);
        X11SourceFixture::TearDown();
    }

    std::shared_ptr<MouseListener> listener;
    int drags = 0;
};

} // namespace

TEST_F(X11RightButton, PointerMotionIsAskedForOnlyWhileTheButtonIsHeld) {
    claims.push_back(manager->claimRightButton());
    ASSERT_TRUE(claims.back().isAvailable());
    const auto [x, y] = client->centre();
    injector.moveTo(x, y);
    pumpFor(30);
    EXPECT_FALSE(source->selectsMotion()) << "every movement on the desktop would wake the program";

    injector.button(3, true);
    ASSERT_TRUE(pumpUntil([&] { return source->selectsMotion(); }));
    for (int i = 0; i < 5; ++i)
        injector.moveBy(6, 4);
    EXPECT_TRUE(pumpUntil([&] { return drags > 0; })) << "the stroke's movements arrive";
    injector.button(3, false);
    EXPECT_TRUE(pumpUntil([&] { return !source->selectsMotion(); }));
}

TEST_F(X11RightButton, AButtonAnotherProgramHoldsIsReportedUnavailableAndTakenOnceFree) {
    // Another client grabs the right button first, with any modifiers.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    std::free(xcb_request_check(other, xcb_grab_button_checked(other, 0, root, XCB_EVENT_MASK_BUTTON_PRESS,
                                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                               XCB_NONE, XCB_NONE, 3, XCB_MOD_MASK_ANY)));
    claims.push_back(manager->claimRightButton());
    EXPECT_FALSE(claims.back().isAvailable());
    EXPECT_FALSE(source->isRightButtonAvailable());
    xcb_disconnect(other);

    // Ours once the other program lets go, with no new claim and no keymap change.
    EXPECT_TRUE(pumpUntil([&] { return claims.back().isAvailable(); }, 5000));
    const auto [x, y] = client->centre();
    injector.moveTo(x, y);
    pumpFor(30);
    injector.button(3, true);
    for (int i = 0; i < 5; ++i)
        injector.moveBy(6, 4);
    EXPECT_TRUE(pumpUntil([&] { return drags > 0; })) << "the held button's movements arrive";
    injector.button(3, false);
}

// Travel is measured where the pointer is on the screen, whether the device reports movements
// or (XTest absolute motion, remote desktops) positions: a pixel of jitter is no stroke and
// the held press reaches the window as a press-and-hold does; a real stroke is kept.
TEST_F(X11RightButton, TravelIsMeasuredOnTheScreenForRelativeAndAbsoluteSteps) {
    claims.push_back(manager->claimRightButton());
    ASSERT_TRUE(claims.back().isAvailable());
    // The right press is swallowed, as by mouse gestures.
    auto swallow = std::make_shared<MouseListener>(
        std::vector{MouseEventType::rightDown},
        [](MouseEventType, const InputEvent&) -> const InputEvent* { return nullptr; });
    manager->addMouseListener(swallow);
    const auto [x, y] = client->centre();
    for (const bool absolute : {false, true}) {
        SCOPED_TRACE(absolute ? "absolute steps" : "relative steps");
        const auto step = [&](int count, int dx, int dy) {
            if (absolute)
                injector.moveTo(x + count * dx, y + count * dy);
            else
                injector.moveBy(dx, dy);
        };
        injector.moveTo(x, y);
        pumpFor(30);
        client->clear();

        // Held with a pixel of jitter: handed to the window before the release.
        injector.button(3, true);
        pumpFor(30);
        step(1, 1, 0);
        step(0, -1, 0);
        EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_BUTTON_PRESS, 3) == 1; }, 1500));
        injector.button(3, false);
        EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_BUTTON_RELEASE, 3) == 1; }));

        // A stroke: the window sees nothing of it.
        injector.moveTo(x, y);
        pumpFor(30);
        client->clear();
        drags = 0;
        injector.button(3, true);
        for (int i = 1; i <= 5; ++i) {
            step(i, 6, 4);
            pumpFor(10);
        }
        EXPECT_TRUE(pumpUntil([&] { return drags > 0; }));
        injector.button(3, false);
        injector.button(1, true);
        injector.button(1, false);
        EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_BUTTON_RELEASE, 1) == 1; }));
        EXPECT_EQ(client->count(XCB_BUTTON_PRESS, 3), 0);
    }
    manager->removeMouseListener(swallow);
}
