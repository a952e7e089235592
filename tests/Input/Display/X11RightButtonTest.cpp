// The right button for mouse gestures on the test desktop: what the claim costs while the
// button is up, and a button that another program holds.
#include "Input/InputEventManager.h"
#include "Platform/X11/X11InputSource.h"
#include "X11TestDesktop.h"
#include "support/Display.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

namespace {

class X11RightButton : public ::testing::Test {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        source = x11::X11InputSource::create();
        ASSERT_TRUE(source);
        manager = std::make_unique<InputEventManager>(source);
        client = std::make_unique<TestClient>();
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
        if (manager) manager->removeAllListeners();
        claim.reset();
        manager.reset();
        source.reset();
        pumpFor(50);
    }

    std::shared_ptr<x11::X11InputSource> source;
    std::unique_ptr<InputEventManager> manager;
    std::unique_ptr<TestClient> client;
    std::shared_ptr<MouseListener> listener;
    InputClaim claim;
    Injector injector;
    int drags = 0;
};

} // namespace

TEST_F(X11RightButton, PointerMotionIsAskedForOnlyWhileTheButtonIsHeld) {
    claim = manager->claimRightButton();
    ASSERT_TRUE(claim.isAvailable());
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

TEST_F(X11RightButton, AButtonAnotherProgramHoldsIsReportedUnavailable) {
    // Another client grabs the right button first, with any modifiers.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    std::free(xcb_request_check(other, xcb_grab_button_checked(other, 0, root, XCB_EVENT_MASK_BUTTON_PRESS,
                                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                               XCB_NONE, XCB_NONE, 3, XCB_MOD_MASK_ANY)));
    claim = manager->claimRightButton();
    EXPECT_FALSE(claim.isAvailable());
    EXPECT_FALSE(source->isRightButtonAvailable());
    xcb_disconnect(other);

    // Claimed again once it is free.
    claim.reset();
    claim = manager->claimRightButton();
    EXPECT_TRUE(claim.isAvailable());
}
