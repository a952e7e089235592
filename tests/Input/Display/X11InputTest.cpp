#include "X11SourceFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>

using namespace vl;
using namespace vl::test;

namespace {

constexpr std::uint16_t kKeyJ = 38;
constexpr std::uint16_t kKeyK = 40;

// How long after `start` the frozen press reached the window; a figure to read, not a limit.
void printReleasedAfter(std::chrono::steady_clock::time_point start) {
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "the frozen press reached the window after " << waited.count() << " ms\n";
}

class X11InputTest : public X11SourceFixture {
protected:
    void SetUp() override {
        X11SourceFixture::SetUp();
        if (setUpStopped()) return;
        ASSERT_TRUE(client->isFocused());
    }

    // Records key events; swallows keyDown/keyUp of `swallowKey` when set.
    std::shared_ptr<KeyboardListener> recordKeys(std::optional<std::uint16_t> swallowKey) {
        return manager->addKeyboardListener(
            {KeyboardEventType::all},
            [this, swallowKey](EventType type, const InputEvent& e) -> const InputEvent* {
                keys.push_back({type, e.keyCode, e.flags});
                return swallowKey && type != EventType::FlagsChanged && e.keyCode == *swallowKey ? nullptr
                                                                                                 : &e;
            });
    }
    int seen(EventType type, std::uint16_t keyCode) const {
        int n = 0;
        for (const auto& k : keys)
            if (k.type == type && k.keyCode == keyCode) ++n;
        return n;
    }
    // Command+J with any further modifiers, pressed and released.
    void typeCommandJ(const std::vector<std::uint8_t>& extraModifiers = {}) {
        injector.key(kXSuperL, true);
        for (const std::uint8_t key : extraModifiers)
            injector.key(key, true);
        injector.tap(kXKeyJ);
        for (auto key = extraModifiers.rbegin(); key != extraModifiers.rend(); ++key)
            injector.key(*key, false);
        injector.key(kXSuperL, false);
    }

    struct Key {
        EventType type;
        std::uint16_t keyCode;
        std::uint64_t flags;
    };
    std::vector<Key> keys;
};

TEST_F(X11InputTest, GrabbedCombinationSwallowedByAListenerNeverReachesTheApplication) {
    claims.push_back(manager->claimKey({kKeyJ, EventFlags::Command}));
    ASSERT_TRUE(claims.back().isAvailable());
    recordKeys(kKeyJ);
    typeCommandJ();
    ASSERT_TRUE(pumpUntil([&] { return seen(EventType::KeyUp, kKeyJ) == 1; }));
    EXPECT_EQ(seen(EventType::KeyDown, kKeyJ), 1); // delivered once, not once per device
    const auto down =
        std::find_if(keys.begin(), keys.end(), [](const Key& k) { return k.type == EventType::KeyDown; });
    EXPECT_EQ(down->flags & EventFlags::ShortcutModifiers, EventFlags::Command);
    client->waitFor([&] { return client->count(XCB_KEY_RELEASE, kXSuperL) == 1; });
    EXPECT_EQ(client->count(XCB_KEY_PRESS, kXKeyJ), 0);
    EXPECT_EQ(client->count(XCB_KEY_RELEASE, kXKeyJ), 0);

    // The same key without the modifier is not grabbed and reaches the application.
    injector.tap(kXKeyJ);
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_KEY_PRESS, kXKeyJ) == 1; }));
}

// The claim matches with more modifiers held, so those presses are kept from the application
// as well, whichever modifiers are added.
TEST_F(X11InputTest, ClaimedCombinationWithMoreModifiersHeldIsSwallowedToo) {
    claims.push_back(manager->claimKey({kKeyJ, EventFlags::Command}));
    ASSERT_TRUE(claims.back().isAvailable());
    recordKeys(kKeyJ);
    const std::vector<std::vector<std::uint8_t>> extras = {
        {kXShiftL}, {kXControlL}, {kXAltL}, {kXControlL, kXAltL, kXShiftL}};
    for (const auto& extra : extras) {
        SCOPED_TRACE(extra.size() == 1 ? int(extra[0]) : -1);
        client->clear();
        const int before = seen(EventType::KeyDown, kKeyJ);
        typeCommandJ(extra);
        ASSERT_TRUE(client->waitFor([&] { return client->count(XCB_KEY_RELEASE, kXSuperL) == 1; }));
        EXPECT_TRUE(pumpUntil([&] { return seen(EventType::KeyDown, kKeyJ) == before + 1; }));
        EXPECT_EQ(client->count(XCB_KEY_PRESS, kXKeyJ), 0);
        EXPECT_EQ(client->count(XCB_KEY_RELEASE, kXKeyJ), 0);
    }
}

// Two claims share the grabs they have in common: releasing the narrower one leaves the
// other's combination grabbed.
TEST_F(X11InputTest, ReleasingOneClaimKeepsTheGrabsAnotherClaimShares) {
    InputClaim narrow = manager->claimKey({kKeyJ, EventFlags::Command});
    claims.push_back(manager->claimKey({kKeyJ, EventFlags::Command | EventFlags::Shift}));
    ASSERT_TRUE(narrow.isAvailable());
    ASSERT_TRUE(claims.back().isAvailable());
    narrow.reset();
    recordKeys(kKeyJ);
    typeCommandJ({kXShiftL});
    ASSERT_TRUE(client->waitFor([&] { return client->count(XCB_KEY_RELEASE, kXSuperL) == 1; }));
    EXPECT_EQ(client->count(XCB_KEY_PRESS, kXKeyJ), 0);
    // Without Shift the combination is no longer claimed and reaches the application.
    client->clear();
    typeCommandJ();
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_KEY_PRESS, kXKeyJ) == 1; }));
}

TEST_F(X11InputTest, GrabbedCombinationNobodySwallowsIsPassedOn) {
    claims.push_back(manager->claimKey({kKeyJ, EventFlags::Command}));
    recordKeys(std::nullopt);
    typeCommandJ();
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_KEY_RELEASE, kXKeyJ) == 1; }));
    EXPECT_EQ(client->count(XCB_KEY_PRESS, kXKeyJ), 1);
    EXPECT_EQ(seen(EventType::KeyDown, kKeyJ), 1);
}

TEST_F(X11InputTest, UngrabbedKeyReachesBothListenerAndApplication) {
    recordKeys(kKeyK); // would swallow, but K was never claimed
    injector.tap(kXKeyK);
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_KEY_RELEASE, kXKeyK) == 1; }));
    EXPECT_EQ(client->count(XCB_KEY_PRESS, kXKeyK), 1);
    EXPECT_TRUE(pumpUntil([&] { return seen(EventType::KeyUp, kKeyK) == 1; }));
    EXPECT_EQ(seen(EventType::KeyDown, kKeyK), 1);
}

TEST_F(X11InputTest, ModifierDoubleTapIsTwoFlagsChangedPairs) {
    recordKeys(std::nullopt);
    for (int i = 0; i < 2; ++i)
        injector.tap(kXSuperL);
    // K afterwards marks the end: nothing may come between the four modifier reports and it.
    injector.tap(kXKeyK);
    ASSERT_TRUE(pumpUntil([&] { return seen(EventType::KeyUp, kKeyK) == 1; }));
    ASSERT_EQ(keys.size(), 6u);
    const std::uint64_t expected[] = {EventFlags::Command, 0, EventFlags::Command, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(keys[i].type, EventType::FlagsChanged);
        EXPECT_EQ(keys[i].keyCode, ModifierKey::Command);
        EXPECT_EQ(keys[i].flags & EventFlags::ShortcutModifiers, expected[i]);
    }
}

TEST_F(X11InputTest, CombinationHeldByAnotherProgramIsReportedUnavailable) {
    // Another program (the test client) holds Command+K on the root window, as a hotkey daemon would.
    xcb_connection_t* c = client->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_grab_key(c, 0, root, XCB_MOD_MASK_4, kXKeyK, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    InputClaim claim = manager->claimKey({kKeyK, EventFlags::Command});
    EXPECT_FALSE(claim.isAvailable());
    InputClaim other = manager->claimKey({kKeyK, EventFlags::Command | EventFlags::Shift});
    EXPECT_TRUE(other.isAvailable());
    // Once the other program lets go, the next keymap change grabs it.
    xcb_ungrab_key(c, kXKeyK, root, XCB_MOD_MASK_4);
    auto* mapping = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, kXKeyK, 1), nullptr);
    ASSERT_TRUE(mapping);
    xcb_change_keyboard_mapping(c, 1, kXKeyK, mapping->keysyms_per_keycode,
                                xcb_get_keyboard_mapping_keysyms(mapping));
    std::free(mapping);
    xcb_flush(c);
    EXPECT_TRUE(pumpUntil([&] { return claim.isAvailable(); }));
    EXPECT_TRUE(other.isAvailable());
}

TEST_F(X11InputTest, RightPressSwallowedIsKeptDuringAStrokeAndReplayedAsAClickWithoutOne) {
    const auto [x, y] = client->centre();
    injector.moveTo(x, y);
    claims.push_back(manager->claimRightButton());
    ASSERT_TRUE(claims.back().isAvailable());
    std::vector<MouseEventType> mouse;
    std::vector<bool> releasePassedOn; // whether each release says the press went to the window
    auto listener = std::make_shared<MouseListener>(
        std::vector{MouseEventType::rightDown, MouseEventType::rightUp, MouseEventType::rightDragged},
        [&](MouseEventType type, const InputEvent& e) -> const InputEvent* {
            mouse.push_back(type);
            if (type == MouseEventType::rightUp) releasePassedOn.push_back(e.rightPressPassedOn);
            return type == MouseEventType::rightDown ? nullptr : &e;
        });
    manager->addMouseListener(listener);
    pumpFor(30);

    // A stroke: the application never sees the press.
    injector.button(3, true);
    pumpFor(30);
    for (int i = 0; i < 5; ++i) {
        injector.moveBy(5, 3);
        pumpFor(10);
    }
    injector.button(3, false);
    ASSERT_TRUE(pumpUntil([&] { return !mouse.empty() && mouse.back() == MouseEventType::rightUp; }));
    EXPECT_GE(std::count(mouse.begin(), mouse.end(), MouseEventType::rightDragged), 1);
    // A left click queues behind anything of the stroke that might still be let through.
    injector.button(1, true);
    injector.button(1, false);
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_BUTTON_RELEASE, 1) == 1; }));
    EXPECT_EQ(client->count(XCB_BUTTON_PRESS, 3), 0);
    EXPECT_EQ(client->count(XCB_BUTTON_RELEASE, 3), 0);

    // A click without movement reaches the application as a click.
    injector.moveTo(x, y);
    pumpFor(30);
    mouse.clear();
    injector.button(3, true);
    pumpFor(20);
    injector.button(3, false);
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_BUTTON_RELEASE, 3) == 1; }));
    EXPECT_EQ(client->count(XCB_BUTTON_PRESS, 3), 1);
    // The application may have the release before this program has read it.
    EXPECT_TRUE(pumpUntil([&] { return !mouse.empty() && mouse.back() == MouseEventType::rightUp; }));
    EXPECT_EQ(mouse, (std::vector{MouseEventType::rightDown, MouseEventType::rightUp}));
    // The stroke kept its press; the click's press was passed on.
    EXPECT_EQ(releasePassedOn, (std::vector<bool>{false, true}));

    // A press held still is passed on before its release (press-and-hold menus open).
    client->clear();
    injector.button(3, true);
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_BUTTON_PRESS, 3) == 1; }, 1000));
    EXPECT_EQ(client->count(XCB_BUTTON_RELEASE, 3), 0);
    injector.button(3, false);
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_BUTTON_RELEASE, 3) == 1; }));
}

TEST_F(X11InputTest, StalledMainThreadNeverLeavesTheKeyboardFrozen) {
    claims.push_back(manager->claimKey({kKeyJ, EventFlags::Command}));
    recordKeys(kKeyJ);
    pumpFor(20);
    // The Qt loop does not run while the keys go in, so no verdict can be given.
    typeCommandJ();
    xcb_connection_t* c = client->connection();
    bool pressed = false;
    // The grabber lets a frozen press go on its own after X11Grabber::kFreezeLimit; the wait is
    // far longer, so that only a press held for good fails (the release's delay is printed).
    const auto start = std::chrono::steady_clock::now();
    while (!pressed && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        while (auto* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS &&
                reinterpret_cast<xcb_key_press_event_t*>(event)->detail == kXKeyJ)
                pressed = true;
            std::free(event);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(pressed) << "the grabbed press stayed frozen";
    printReleasedAfter(start);
    // The keyboard works normally afterwards.
    injector.tap(kXKeyK);
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_KEY_PRESS, kXKeyK) == 1; }));
}

TEST_F(X11InputTest, GivingUpTheRightButtonClaimHandsAHeldPressBack) {
    const auto [x, y] = client->centre();
    injector.moveTo(x, y);
    claims.push_back(manager->claimRightButton());
    auto listener = std::make_shared<MouseListener>(
        std::vector{MouseEventType::rightDown},
        [](MouseEventType, const InputEvent&) -> const InputEvent* { return nullptr; });
    manager->addMouseListener(listener);
    pumpFor(30);
    client->clear();

    // A press held (no movement yet) when the claim goes: the window gets it.
    injector.button(3, true);
    pumpFor(30);
    claims.clear();
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_BUTTON_PRESS, 3) == 1; }));
    injector.button(3, false);
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_BUTTON_RELEASE, 3) == 1; }));

    // A stroke in progress when the claim goes: its release reaches the window, nothing stays grabbed.
    claims.push_back(manager->claimRightButton());
    pumpFor(30);
    client->clear();
    injector.button(3, true);
    pumpFor(30);
    for (int i = 0; i < 4; ++i) {
        injector.moveBy(5, 3);
        pumpFor(10);
    }
    claims.clear();
    pumpFor(20);
    injector.button(3, false);
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_BUTTON_RELEASE, 3) == 1; }));
    EXPECT_EQ(client->count(XCB_BUTTON_PRESS, 3), 0);
    injector.button(1, true);
    injector.button(1, false);
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_BUTTON_RELEASE, 1) == 1; }));
}

TEST_F(X11InputTest, StalledMainThreadNeverLeavesThePointerFrozen) {
    const auto [x, y] = client->centre();
    injector.moveTo(x, y);
    claims.push_back(manager->claimRightButton());
    auto listener = std::make_shared<MouseListener>(
        std::vector{MouseEventType::rightDown},
        [](MouseEventType, const InputEvent&) -> const InputEvent* { return nullptr; });
    manager->addMouseListener(listener);
    pumpFor(30);
    client->clear();
    const auto start = std::chrono::steady_clock::now();
    injector.button(3, true); // the Qt loop does not run: no verdict, no movement reports
    bool pressed = false;
    // As for the keyboard: only a press held for good fails.
    while (!pressed && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        while (auto* event = xcb_poll_for_event(client->connection())) {
            if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS) pressed = true;
            std::free(event);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(pressed) << "the grabbed press stayed frozen";
    printReleasedAfter(start);
    injector.button(3, false);
    injector.moveBy(3, 3);
    injector.button(1, true);
    injector.button(1, false);
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_BUTTON_RELEASE, 1) == 1; }));
}

TEST_F(X11InputTest, MouseEventsCarryTypesAndLocation) {
    std::vector<std::pair<MouseEventType, QPointF>> mouse;
    auto listener = std::make_shared<MouseListener>(std::vector{MouseEventType::all},
                                                    [&](MouseEventType type, const InputEvent& e) {
                                                        mouse.push_back({type, e.location});
                                                        return &e;
                                                    });
    manager->moveDebounceInterval = 0;
    manager->addMouseListener(listener);
    // The location is read when the event is handled, so each step is handled before the next.
    const auto step = [&](const std::function<void()>& input) {
        const auto before = mouse.size();
        input();
        pumpUntil([&] { return mouse.size() > before; }, 500);
    };
    // Inside the client: a click on the bare desktop would open the window manager's menus.
    const auto [cx, cy] = client->centre();
    injector.moveTo(cx, cy);
    pumpFor(30);
    mouse.clear();
    const QPointF at = client->pointer();
    step([&] { injector.button(1, true); });
    step([&] { injector.moveBy(4, 0); });
    // Relative motion is accelerated by the server, and the pointer may settle a moment after
    // the raw event: wait for it.
    QPointF afterDrag = client->pointer();
    pumpUntil([&] { return (afterDrag = client->pointer()).x() > at.x(); }, 500);
    step([&] { injector.button(1, false); });
    step([&] { injector.button(2, true); });
    step([&] { injector.button(2, false); });
    step([&] { injector.button(4, true); });
    injector.button(4, false);
    ASSERT_TRUE(pumpUntil([&] { return !mouse.empty() && mouse.back().first == MouseEventType::scrolled; }));
    std::vector<MouseEventType> types;
    for (const auto& [type, location] : mouse)
        types.push_back(type);
    const std::vector<MouseEventType> expected{MouseEventType::leftDown, MouseEventType::dragged,
                                               MouseEventType::leftUp,   MouseEventType::middleDown,
                                               MouseEventType::middleUp, MouseEventType::scrolled};
    EXPECT_EQ(types, expected);
    ASSERT_EQ(mouse.size(), expected.size());
    EXPECT_EQ(mouse[0].second, at);
    // The drag's location is the pointer when it was handled: on the way from `at` to `afterDrag`.
    EXPECT_GE(mouse[1].second.x(), at.x());
    EXPECT_LE(mouse[1].second.x(), afterDrag.x());
    EXPECT_EQ(mouse[1].second.y(), at.y());
    EXPECT_GT(afterDrag.x(), at.x());
}

// A warp makes no raw motion; the pointer's new place still arrives, moving and dragging.
TEST_F(X11InputTest, WarpedPointerIsReportedWhereItIs) {
    std::vector<std::pair<MouseEventType, QPointF>> mouse;
    auto listener =
        std::make_shared<MouseListener>(std::vector{MouseEventType::moved, MouseEventType::dragged},
                                        [&](MouseEventType type, const InputEvent& e) {
                                            mouse.push_back({type, e.location});
                                            return &e;
                                        });
    manager->moveDebounceInterval = 0;
    manager->addMouseListener(listener);
    const auto [cx, cy] = client->centre();
    injector.moveTo(cx, cy);
    pumpFor(50);
    const auto arrived = [&](MouseEventType type, QPointF at) {
        return pumpUntil([&] { return !mouse.empty() && mouse.back() == std::pair{type, at}; }, 1000);
    };
    injector.warpTo(cx + 20, cy + 10);
    EXPECT_TRUE(arrived(MouseEventType::moved, QPointF(cx + 20, cy + 10)));
    injector.button(1, true);
    injector.warpTo(cx + 30, cy + 10);
    EXPECT_TRUE(arrived(MouseEventType::dragged, QPointF(cx + 30, cy + 10)));
    injector.button(1, false);
}

TEST_F(X11InputTest, PostedEventsComeBackMarkedAsOurs) {
    std::vector<bool> synthetic;
    manager->addKeyboardListener({KeyboardEventType::keyDown}, [&](EventType, const InputEvent& e) {
        synthetic.push_back(e.synthetic);
        return &e;
    });
    InputEvent k;
    k.type = EventType::KeyDown;
    k.keyCode = kKeyK;
    source->post(k);
    k.type = EventType::KeyUp;
    source->post(k);
    // The posted pair travels on the source's own connection, the typed key on the injector's:
    // the server may take them in either order, and a press of a key it holds down already
    // reaches the application as no second press. The pair has come back before the key is typed.
    ASSERT_TRUE(client->waitFor([&] { return client->count(XCB_KEY_RELEASE, kXKeyK) == 1; }));
    injector.tap(kXKeyK);
    ASSERT_TRUE(pumpUntil([&] { return synthetic.size() == 2; }));
    EXPECT_EQ(synthetic, (std::vector<bool>{true, false}));
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_KEY_PRESS, kXKeyK) == 2; }));
}

// A window opened by a click adds its listener while that click may still be unread: the
// listener must not hear it (it would count as a click outside the new window).
TEST_F(X11InputTest, AListenerAddedAfterAClickDoesNotHearThatClick) {
    recordKeys(std::nullopt); // the tap is running before the click
    ASSERT_TRUE(manager->isActive());
    // On the bare desktop, away from the test window: the window manager holds each click on a
    // window it manages until it has looked at it, and of two quick clicks of one button it
    // sometimes passes only one on when the machine is busy.
    injector.moveTo(5, 5);
    // Made (each XTest event is waited for) but not read: the loop does not run until the
    // listener is in.
    injector.button(1, true);
    injector.button(1, false);

    int presses = 0;
    auto listener = std::make_shared<MouseListener>(std::vector{MouseEventType::leftDown},
                                                    [&](MouseEventType, const InputEvent& e) {
                                                        ++presses;
                                                        return &e;
                                                    });
    manager->addMouseListener(listener);
    // A click made now is heard, and the earlier one, read by now, was not. The key typed after
    // it marks how far the source has read: it reads keys and buttons in the order they were made.
    injector.button(1, true);
    injector.button(1, false);
    injector.tap(kXKeyJ);
    ASSERT_TRUE(pumpUntil([&] { return seen(EventType::KeyUp, kKeyJ) == 1; }, 8000));
    EXPECT_EQ(presses, 1);
}

TEST_F(X11InputTest, TapStopsAndStartsWithItsListeners) {
    auto listener = recordKeys(std::nullopt);
    EXPECT_TRUE(manager->isActive());
    EXPECT_TRUE(manager->checkHealth());
    manager->removeKeyboardListener(listener);
    EXPECT_FALSE(manager->isActive());
    injector.tap(kXKeyK);
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_KEY_RELEASE, kXKeyK) == 1; }));

    // Started again, the tap reports the next key and nothing from while it was stopped.
    recordKeys(std::nullopt);
    EXPECT_TRUE(manager->isActive());
    injector.tap(kXKeyJ);
    ASSERT_TRUE(pumpUntil([&] { return seen(EventType::KeyUp, kKeyJ) == 1; }));
    EXPECT_EQ(seen(EventType::KeyDown, kKeyK), 0);
    EXPECT_EQ(seen(EventType::KeyUp, kKeyK), 0);
}

// Features add and drop mouse and keyboard listeners while global shortcuts are claimed; every
// such change restarts the tap with a new event mask. The shortcut must keep arriving (and keep
// being kept from the application) across each restart. Registered the way the launcher's
// per-link shortcuts are: one key-down listener and a claim per combination.
class X11TapRestartTest : public X11InputTest {
protected:
    static constexpr std::uint64_t kLinkFlags = EventFlags::Control | EventFlags::Option;

    void SetUp() override {
        X11InputTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        claims.push_back(manager->claimKey({kKeyJ, kLinkFlags}));
        ASSERT_TRUE(claims.back().isAvailable());
        hotkeyListener = manager->addKeyboardListener(
            {KeyboardEventType::keyDown}, [this](EventType, const InputEvent& e) -> const InputEvent* {
                if (e.keyCode != kKeyJ || (e.flags & EventFlags::ShortcutModifiers) != kLinkFlags) return &e;
                ++hotkeys;
                return nullptr;
            });
    }

    // Control+Alt+J: the listener must see it and the application must not.
    void expectHotkeyArrives(const char* when) {
        SCOPED_TRACE(when);
        client->clear();
        const int before = hotkeys;
        injector.key(kXControlL, true);
        injector.key(kXAltL, true);
        injector.tap(kXKeyJ);
        injector.key(kXAltL, false);
        injector.key(kXControlL, false);
        EXPECT_TRUE(pumpUntil([&] { return hotkeys == before + 1; })) << "the shortcut did not arrive";
        ASSERT_TRUE(client->waitFor([&] { return client->count(XCB_KEY_RELEASE, kXControlL) == 1; }));
        EXPECT_EQ(client->count(XCB_KEY_PRESS, kXKeyJ), 0) << "the shortcut reached the application";
        EXPECT_EQ(hotkeys, before + 1);
    }

    std::shared_ptr<MouseListener> mouseListener(std::vector<MouseEventType> types) {
        return std::make_shared<MouseListener>(
            std::move(types), [](MouseEventType, const InputEvent& e) -> const InputEvent* { return &e; });
    }

    std::shared_ptr<KeyboardListener> hotkeyListener;
    int hotkeys = 0;
};

TEST_F(X11TapRestartTest, ShortcutKeepsArrivingAsMouseListenersComeAndGo) {
    expectHotkeyArrives("before any mouse listener");

    // A click watcher, then one that follows the pointer (raw motion is selected with it).
    auto clicks = mouseListener({MouseEventType::leftDown, MouseEventType::rightDown});
    manager->addMouseListener(clicks);
    EXPECT_NE(manager->cachedEventMask() & eventMaskBit(EventType::LeftMouseDown), 0u);
    expectHotkeyArrives("with a click listener");

    manager->removeMouseListener(clicks);
    expectHotkeyArrives("after the click listener left");

    auto moves = mouseListener({MouseEventType::all});
    moves->receivesEveryMove = true;
    manager->addMouseListener(moves);
    injector.moveBy(3, 2); // raw motion flows while the shortcut is typed
    expectHotkeyArrives("with a motion listener");

    manager->addMouseListener(clicks);
    manager->removeMouseListener(moves);
    expectHotkeyArrives("after swapping the listeners");
    manager->removeMouseListener(clicks);
    expectHotkeyArrives("with no mouse listener left");
}

TEST_F(X11TapRestartTest, ShortcutKeepsArrivingAsKeyboardListenersComeAndGo) {
    // A modifier watcher widens the mask to flags-changed events and narrows it again.
    auto modifiers =
        manager->addKeyboardListener({KeyboardEventType::flagsChanged},
                                     [](EventType, const InputEvent& e) -> const InputEvent* { return &e; });
    expectHotkeyArrives("with a modifier listener");
    manager->removeKeyboardListener(modifiers);
    expectHotkeyArrives("after the modifier listener left");

    // The shortcut's own listener replaced, its claim held throughout (as a re-registration does).
    manager->removeKeyboardListener(hotkeyListener);
    EXPECT_FALSE(manager->isActive());
    hotkeyListener = manager->addKeyboardListener(
        {KeyboardEventType::keyDown}, [this](EventType, const InputEvent& e) -> const InputEvent* {
            if (e.keyCode != kKeyJ || (e.flags & EventFlags::ShortcutModifiers) != kLinkFlags) return &e;
            ++hotkeys;
            return nullptr;
        });
    expectHotkeyArrives("after the tap stopped and started again");

    // A listener that switches itself off and on changes the mask without a registration.
    auto all = manager->addKeyboardListener(
        {KeyboardEventType::all}, [](EventType, const InputEvent& e) -> const InputEvent* { return &e; });
    all->isEnabled = false;
    manager->updateTap();
    expectHotkeyArrives("with a disabled listener");
    all->isEnabled = true;
    manager->updateTap();
    expectHotkeyArrives("with the listener enabled again");
}

// A chord watcher (as window dragging has) adds a motion listener from inside the dispatch of
// the modifier press that completes the shortcut's modifiers, and drops it at their release:
// the tap restarts between the modifiers and the key, twice per press.
TEST_F(X11TapRestartTest, ShortcutArrivesWhenItsModifiersStartAMouseListener) {
    std::shared_ptr<MouseListener> motion;
    manager->addKeyboardListener({KeyboardEventType::flagsChanged},
                                 [&](EventType, const InputEvent& e) -> const InputEvent* {
                                     const bool held = (e.flags & kLinkFlags) == kLinkFlags;
                                     if (held && !motion) {
                                         motion = mouseListener({MouseEventType::moved});
                                         motion->receivesEveryMove = true;
                                         manager->addMouseListener(motion);
                                     } else if (!held && motion) {
                                         manager->removeMouseListener(motion);
                                         motion.reset();
                                     }
                                     return &e;
                                 });
    for (int i = 0; i < 5; ++i)
        expectHotkeyArrives("with the chord watcher");
}

} // namespace
