// Double taps through the shared tap into the actions, on the simulated desktop.
#include "GestureTestSupport.h"

#include "Base/Localization.h"
#include "Gestures/SwiftKeyboard.h"
#include "Gestures/SwiftKeyboardMonitor.h"
#include "Input/InputEventManager.h"
#include "Platform/Sim/SimInput.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

namespace {

// Runs the whole chain: SimInput produces events, InputEventManager passes them to
// SwiftKeyboardMonitor, and SwiftKeyboard turns a recognised pair into an action. The gesture
// hooks are replaced by lambdas that answer from the fixture's fields or add a line to `calls`, so
// a test sees which actions ran and in what order. Window actions such as minimize have no hook
// here and show on the simulated desktop instead.
class SwiftKeyboardActionsTest : public GestureTest {
protected:
    void SetUp() override {
        // Has to come first: the base class empties gestureHooks(), which would wipe out the hooks
        // set below. Its TearDown() empties them again while the fields that the lambdas use still
        // exist.
        GestureTest::SetUp();
        auto& hooks = gestureHooks();
        // The state hooks read the field at each call, so a test can change an answer between two
        // double taps.
        hooks.isLauncherEnabled = [this] { return launcherOn; };
        hooks.isSpaceEnabled = [this] { return spaceOn; };
        hooks.isSlideEnabled = [this] { return slideOn; };
        hooks.isSwitcherEnabled = [this] { return switcherOn; };
        hooks.isLauncherShowingSearch = [this] { return launcherSearching; };
        // The action hooks only record. Hiding or opening something does not change fields such as
        // launcherSearching or switcherShown; the test sets those itself.
        hooks.hideLauncher = [this] { calls << "hideLauncher"; };
        hooks.toggleLauncher = [this] { calls << "toggleLauncher"; };
        hooks.toggleSpaceView = [this] { calls << "toggleSpaceView"; };
        hooks.links = [this] { return links; };
        hooks.openLink = [this](const QString& path) { calls << "open " + path; };
        hooks.slidWindows = [this] { return slid; };
        hooks.slideWindow = [this](const WindowData& w) { calls << QString("slide %1").arg(w.wid); };
        hooks.unslideWindow = [this](const std::shared_ptr<HiddenWindow>& h) {
            calls << QString("unslide %1").arg(h->windowData.wid);
        };
        hooks.isSwitcherShown = [this] { return switcherShown; };
        hooks.isSwitcherLoading = [this] { return switcherLoading; };
        hooks.hideSwitcher = [this] { calls << "hideSwitcher"; };
        hooks.openSwitcherForSelection = [this] { calls << "openSwitcher"; };

        addMainScreen();
        addApp(100, "org.example.Editor", "Editor");
        window = addWindow(100, "doc", {100, 100, 600, 400});
        // Inside the window's frame, so actions aimed at the window under the pointer have a
        // target from the start.
        desktop->setPointer({300, 300});
        feature.start(); // Launcher on Command, Space on Control, Focus on Option
        // Drops anything posted during setup, so that count() and lastFunctionExecuted() see only
        // what the test causes.
        posted.clear();
    }

    // Press and release the modifier twice, 0.1 s apart.
    void doubleTap(std::uint64_t flag, std::uint16_t keyCode) {
        // Presses fall at 0 and 0.1 s and releases at 0.05 and 0.15 s, so the two releases are 0.1
        // s apart.
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(input->flagsChanged(keyCode, flag));
            clock->advance(0.05);
            EXPECT_FALSE(input->flagsChanged(keyCode, 0));
            clock->advance(0.05);
        }
        // Separates this pair from the next one, whose first release then comes 1.1 s after the
        // last release here. Without the gap, a pair that did not reset the detector could join up
        // with the following taps.
        clock->advance(1);
        drain();
    }
    void doubleTapCommand() { doubleTap(EventFlags::Command, ModifierKey::Command); }
    void doubleTapShift() { doubleTap(EventFlags::Shift, ModifierKey::Shift); }
    // Stores the key's name, such as "Shift" or "Esc", or "Disabled", as the action's setting.
    // Tests call this after feature.start() and post no notification themselves, so the new
    // binding must take effect from the settings alone.
    void bind(SwiftKeyboardAction action, const QString& text) {
        settings().setValue(settingsKey(action), text);
    }

    QVariantMap lastFunctionExecuted() const {
        // Searches from the newest entry backwards. If nothing was announced the result is an
        // empty map, which a test can check with isEmpty().
        for (auto it = posted.rbegin(); it != posted.rend(); ++it)
            if (it->first == "FunctionExecuted") return it->second;
        return {};
    }
    // Looked up in the same way as any other text, so the comparison does not depend on the
    // language in use.
    static QString swiftTitle() { return localized("vantaloop.struct.feature.swift.title"); }

    // The order of these four matters: each later one is built from the one before it, and C++
    // constructs members in the order of declaration and destroys them in reverse.
    std::shared_ptr<sim::SimInput> input = std::make_shared<sim::SimInput>();
    InputEventManager events{input};
    SwiftKeyboardMonitor monitor{events};
    SwiftKeyboard feature{monitor};

    bool launcherOn = true, spaceOn = true, slideOn = true, switcherOn = true;
    bool launcherSearching = false, switcherShown = false, switcherLoading = false;
    std::vector<GestureLink> links;
    std::vector<std::shared_ptr<HiddenWindow>> slid;
    QStringList calls;
    WindowNumber window = 0;
};

} // namespace

TEST_F(SwiftKeyboardActionsTest, CommandTogglesTheLauncherAndSaysSo) {
    doubleTapCommand();
    EXPECT_EQ(calls, QStringList{"toggleLauncher"});
    EXPECT_EQ(lastFunctionExecuted(),
              (QVariantMap{{"source", swiftTitle()},
                           {"function", localized("vantaloop.struct.feature.launcher.title")}}));
    doubleTapCommand();
    EXPECT_EQ(calls, (QStringList{"toggleLauncher", "toggleLauncher"}));

    launcherSearching = true; // a launcher showing its search hides instead of switching mode
    doubleTapCommand();
    EXPECT_EQ(calls.last(), "hideLauncher");
    // Every event went on to the application.
    EXPECT_EQ(input->reachedApplication().size(), 12u);
}

TEST_F(SwiftKeyboardActionsTest, ControlTogglesTheSpaceView) {
    doubleTap(EventFlags::Control, ModifierKey::Control);
    EXPECT_EQ(calls, QStringList{"toggleSpaceView"});
    EXPECT_EQ(lastFunctionExecuted().value("function"), localized("vantaloop.struct.feature.space.title"));
}

// Launcher and Space already have a key by default, but Slide and the switcher are bound here
// first, so that being switched off is what stops them and not the lack of a key.
TEST_F(SwiftKeyboardActionsTest, AFeatureThatIsOffDoesNothingAndAnnouncesNothing) {
    launcherOn = false;
    spaceOn = false;
    bind(SwiftKeyboardAction::slide, "Shift");
    slideOn = false;
    bind(SwiftKeyboardAction::switcher, "Esc");
    switcherOn = false;
    doubleTapCommand();
    doubleTap(EventFlags::Control, ModifierKey::Control);
    doubleTapShift();
    // Escape needs key events rather than flag changes, so doubleTap() cannot send it. The two
    // releases are 0.1 s apart.
    for (int i = 0; i < 2; ++i) {
        input->keyDown(53);
        input->keyUp(53);
        clock->advance(0.1);
    }
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(count("FunctionExecuted"), 0);
    // Not reset either: the record still names the key of the last pair.
    EXPECT_EQ(monitor.detector().lastTapped(), SwiftShortcut::escape);
}

TEST_F(SwiftKeyboardActionsTest, OptionFlipsFocusWithoutAnEnableTest) {
    doubleTap(EventFlags::Option, ModifierKey::Option);
    // The settings file is new for each test, so the first double tap turns focus on and the
    // second turns it off again. Each flip posts its own FocusConfigChanged.
    EXPECT_EQ(settings().boolValue("focus"), true);
    EXPECT_EQ(count("FocusConfigChanged"), 1);
    // Unlike the launcher's announcement, this one carries no "function" entry. Comparing the
    // whole map would reveal an extra one.
    EXPECT_EQ(lastFunctionExecuted(), (QVariantMap{{"source", swiftTitle()}}));
    doubleTap(EventFlags::Option, ModifierKey::Option);
    EXPECT_EQ(settings().boolValue("focus"), false);
    EXPECT_EQ(count("FocusConfigChanged"), 2);
}

TEST_F(SwiftKeyboardActionsTest, ALinkOnTheModifierWinsOverTheLauncherUnlessItIsGone) {
    GestureLink link;
    link.id = 5;
    link.path = "/home/user/notes.txt";
    links = {link};
    store().setSwiftKeyboardLink(5, "Command");
    // Tells the feature that the bindings have changed. The recorded copy of this notification is
    // cleared right after, leaving just what the double taps post.
    NotificationCenter::shared().post("SwiftKeyboardConfigChanged");
    posted.clear();

    doubleTapCommand();
    EXPECT_EQ(calls, QStringList{"open /home/user/notes.txt"});
    EXPECT_EQ(lastFunctionExecuted(), (QVariantMap{{"source", swiftTitle()}}));

    // The stored binding of link 5 to Command stays. Only the list from the links hook is empty
    // now, so the id finds no link and Command falls back to the launcher.
    links.clear(); // the launcher no longer knows the link
    doubleTapCommand();
    EXPECT_EQ(calls.last(), "toggleLauncher");
}

// Differs from a feature that is off: there the detector keeps its last tapped key, whereas a pair
// on a key without any action resets it.
TEST_F(SwiftKeyboardActionsTest, AnUnboundModifierIsNotAnnouncedButEndsThePair) {
    doubleTapShift();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(lastFunctionExecuted().isEmpty());
    EXPECT_FALSE(monitor.detector().lastTapped());
    EXPECT_FALSE(desktop->find(window)->minimized);
}

TEST_F(SwiftKeyboardActionsTest, SlideSlidesTheWindowUnderThePointerOrBringsItBack) {
    bind(SwiftKeyboardAction::slide, "Shift");
    doubleTapShift();
    EXPECT_EQ(calls, QStringList{QString("slide %1").arg(window)});

    // An entry with the process and number of the window under the pointer makes the same double
    // tap bring that window back instead of sliding it.
    auto entry = std::make_shared<HiddenWindow>();
    entry->windowData.pid = 100;
    entry->windowData.wid = std::uint32_t(window);
    auto other = std::make_shared<HiddenWindow>();
    other->windowData.pid = 999; // same number, another process
    other->windowData.wid = std::uint32_t(window);
    slid = {other, entry};
    doubleTapShift();
    EXPECT_EQ(calls.last(), QString("unslide %1").arg(window));

    desktop->setPointer({1300, 800}); // over no window: announced, nothing slid
    doubleTapShift();
    // The calls remain the slide and the unslide, yet all three double taps were announced,
    // including the one over no window.
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(count("FunctionExecuted"), 3);
}

// The middle double tap arrives during a load and neither opens nor hides anything, but it is
// still announced: two calls against three announcements.
TEST_F(SwiftKeyboardActionsTest, SwitcherOpensClosesAndWaitsForALoad) {
    bind(SwiftKeyboardAction::switcher, "Shift");
    doubleTapShift();
    switcherLoading = true;
    doubleTapShift();
    switcherLoading = false;
    switcherShown = true;
    doubleTapShift();
    EXPECT_EQ(calls, (QStringList{"openSwitcher", "hideSwitcher"}));
    EXPECT_EQ(count("FunctionExecuted"), 3);
}

TEST_F(SwiftKeyboardActionsTest, WindowActionsGoThroughTheWindowControlLayer) {
    bind(SwiftKeyboardAction::minimize, "Shift");
    bind(SwiftKeyboardAction::restore, "Esc");
    bind(SwiftKeyboardAction::maximize, "Command");
    bind(SwiftKeyboardAction::close, "Control");
    // Command and Control belong to Launcher and Space by default. Disabling those two leaves the
    // keys free for maximize and close.
    bind(SwiftKeyboardAction::launcher, "Disabled");
    bind(SwiftKeyboardAction::space, "Disabled");

    doubleTapShift();
    EXPECT_TRUE(desktop->find(window)->minimized);
    for (int i = 0; i < 2; ++i) {
        input->keyDown(53);
        input->keyUp(53);
        clock->advance(0.1);
    }
    // The loop above bypasses doubleTap(), which would otherwise have done this before the window
    // is checked.
    drain();
    EXPECT_FALSE(desktop->find(window)->minimized);

    // In this mode maximize switches full screen on and off, so the same double tap is sent twice
    // and the window must end as it began.
    settings().setValue("swiftKeyboardMaximizeMode", "Fullscreen");
    doubleTapCommand();
    EXPECT_TRUE(desktop->find(window)->fullScreen);
    doubleTapCommand();
    EXPECT_FALSE(desktop->find(window)->fullScreen);

    settings().setValue("swiftKeyboardCloseMode", "Direct");
    doubleTap(EventFlags::Control, ModifierKey::Control);
    EXPECT_EQ(desktop->find(window), nullptr);
    EXPECT_TRUE(actions("quit").isEmpty()); // closing never ends a process
}

TEST_F(SwiftKeyboardActionsTest, TheMinimizedListIsPrunedAtMostOnceAMinute) {
    bind(SwiftKeyboardAction::minimize, "Shift");
    // Has the same frame as `window`, so the pointer is over both and the upper one is taken
    // first.
    const WindowNumber second = addWindow(100, "second", {100, 100, 600, 400});
    doubleTapShift(); // minimizes `second` (on top), prunes for the first time
    ASSERT_EQ(SwiftManager::shared().minList().size(), 1u);
    desktop->removeWindow(second);
    clock->advance(30);
    doubleTapShift(); // minimizes `window`; too soon to prune
    EXPECT_EQ(SwiftManager::shared().minList().size(), 2u);
    clock->advance(31);
    doubleTapShift(); // nothing left under the pointer, but the list is pruned
    EXPECT_EQ(SwiftManager::shared().minList().size(), 1u);
}

// The listener hangs on the same InputEventManager as the monitor, and sawClick proves that the
// click really passed through between the taps. The releases are 0.2 s apart.
TEST_F(SwiftKeyboardActionsTest, AMouseClickBetweenTheTapsDoesNotCancelThem) {
    bool sawClick = false;
    auto mouse = std::make_shared<MouseListener>(std::vector<MouseEventType>{MouseEventType::leftDown},
                                                 [&](MouseEventType, const InputEvent& e) {
                                                     sawClick = true;
                                                     return &e;
                                                 });
    events.addMouseListener(mouse);
    input->flagsChanged(ModifierKey::Command, EventFlags::Command);
    input->flagsChanged(ModifierKey::Command, 0);
    clock->advance(0.1);
    input->mouse(EventType::LeftMouseDown, {300, 300});
    input->mouse(EventType::LeftMouseUp, {300, 300});
    input->flagsChanged(ModifierKey::Command, EventFlags::Command);
    clock->advance(0.1);
    input->flagsChanged(ModifierKey::Command, 0);
    EXPECT_TRUE(sawClick);
    EXPECT_EQ(calls, QStringList{"toggleLauncher"});
    // The listener's lambda refers to the local sawClick, so it must not stay registered after the
    // test ends.
    events.removeMouseListener(mouse);
}

TEST_F(SwiftKeyboardActionsTest, TapsArePacedByTheDesktopsOwnTimesWhenItGivesThem) {
    // Builds the event by hand because flagsChanged() takes no server time. The simulated clock
    // stands still throughout, so these times alone decide what is a pair.
    auto modifier = [&](std::uint64_t flags, std::uint32_t serverTime) {
        InputEvent event;
        event.type = EventType::FlagsChanged;
        event.keyCode = ModifierKey::Command;
        event.flags = flags;
        event.serverTime = serverTime;
        input->inject(event);
    };
    // Handled in one burst (no time passes here), but typed 0.7 s apart: no double tap.
    modifier(EventFlags::Command, 10'000);
    modifier(0, 10'050);
    modifier(EventFlags::Command, 10'700);
    // The releases at 10'050 and 10'750 are 700 ms apart. Judged by the unmoving clock they would
    // be simultaneous and would wrongly make a pair.
    modifier(0, 10'750);
    EXPECT_TRUE(calls.isEmpty());
    // Across the wrap of the desktop's counter, 0.2 s apart: a double tap.
    modifier(EventFlags::Command, 4'294'967'000u);
    modifier(0, 4'294'967'100u);
    modifier(EventFlags::Command, 4);
    // The 32-bit counter wraps at 4'294'967'296. From the release at 4'294'967'100 that is 196 ms,
    // plus 4 after the wrap, giving 200 ms. The press and release sharing the time 4 do no harm,
    // since the gap between releases is what counts.
    modifier(0, 4);
    EXPECT_EQ(calls, QStringList{"toggleLauncher"});
}
