/*
 * Sends simulated key presses through an input manager to a shortcut monitor and checks which
 * links open, which keys are claimed and which messages are shown. The fixture wires clock, input,
 * manager and monitor together, and its hooks record what the monitor asks for in plain lists that
 * the tests compare. A press only queues the opening of a link, so run() has to come between
 * keyDown() and any check that expects an entry in actions.
 */
#include "Launcher/Data/LauncherMonitor.h"

#include "Base/Clock.h"
#include "Input/InputEventManager.h"
#include "Platform/Sim/SimInput.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace vl;
using vl::sim::SimInput;

namespace {

// Modifier flags are single bits and combine with |, so Cmd | Shift is 0x120000.
constexpr quint64 Cmd = 0x100000;
constexpr quint64 Shift = 0x20000;
constexpr quint64 CapsLock = 0x10000;
constexpr quint16 K = 40;
constexpr quint16 F5 = 96;

class LauncherMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is shared by the whole process, so TearDown resets it; otherwise the next test
        // would run on this one's time.
        Clock::setShared(clock);
        input->setEnforceClaims(true); // like the real desktop: only claimed keys can be kept
        LauncherMonitor::Hooks hooks;
        hooks.otherKeyDown = [this](double time) { otherKeyTimes.push_back(time); };
        hooks.hideLauncher = [this] { actions << "hide"; };
        hooks.openLink = [this](const QString& path) { actions << "open " + path; };
        hooks.notify = [this](const QString& message) { notices << message; };
        monitor.setHooks(hooks);
    }
    void TearDown() override { Clock::setShared(nullptr); }

    // Delivers what the monitor queued during a key press. Without this call, actions stays empty
    // even after a match.
    void run() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'700'000'000);
    // Declaration order matters: manager is built from input and monitor from manager, and
    // destruction runs in reverse, so monitor goes while its manager still exists.
    std::shared_ptr<SimInput> input = std::make_shared<SimInput>();
    InputEventManager manager{input};
    LauncherMonitor monitor{manager};
    std::vector<double> otherKeyTimes;
    QStringList actions;
    QStringList notices;
};

} // namespace

TEST_F(LauncherMonitorTest, AMatchingPressOpensItsLinkAndNeverReachesTheApplication) {
    monitor.setLinkShortcuts({{"/apps/term.desktop", {K, Cmd, LinkType::application}}});
    monitor.registerListener();
    EXPECT_EQ(input->keyClaimCount({K, Cmd}), 1);

    EXPECT_TRUE(input->keyDown(K, Cmd | CapsLock)); // Caps Lock does not matter
    EXPECT_TRUE(actions.isEmpty());                 // nothing happens inside the tap callback
    run();
    EXPECT_EQ(actions, (QStringList{"hide", "open /apps/term.desktop"}));
    // The manual clock is not advanced here, so the recorded time equals its start value exactly.
    EXPECT_EQ(otherKeyTimes, std::vector<double>{1'700'000'000});
    EXPECT_TRUE(input->reachedApplication().empty());

    struct Case {
        quint16 key;
        quint64 flags;
    };
    // Three near misses: an extra modifier, no modifier, and another key with the right modifier.
    // Each returns false and goes on to the application, which gives the count of 3 below.
    for (const Case& c : {Case{K, Cmd | Shift}, Case{K, 0}, Case{F5, Cmd}}) {
        EXPECT_FALSE(input->keyDown(c.key, c.flags));
        EXPECT_EQ(monitor.findLinkShortcut(c.key, c.flags), std::nullopt);
    }
    run();
    // Still the two entries of the first press; the near misses added none.
    EXPECT_EQ(actions.size(), 2);
    EXPECT_EQ(input->reachedApplication().size(), 3u);
}

TEST_F(LauncherMonitorTest, BareKeysAreRefusedAndTheFirstOfTwoEqualShortcutsWins) {
    monitor.setLinkShortcuts({
        {"/b/second", {K, Cmd, LinkType::folder}},
        {"/a/first", {K, Cmd, LinkType::folder}},
        {"/c/bare", {K, 0, LinkType::folder}},
        {"/d/function", {F5, 0, LinkType::file}},
    });
    monitor.registerListener();
    // "/a/first" wins although it is listed second, so the order of the list does not decide.
    EXPECT_EQ(monitor.findLinkShortcut(K, Cmd), "/a/first");
    // A function key is accepted without a modifier, while K with flags 0 is refused.
    EXPECT_EQ(monitor.findLinkShortcut(F5, 0), "/d/function");
    EXPECT_EQ(monitor.findLinkShortcut(K, 0), std::nullopt);
    EXPECT_EQ(monitor.linkShortcuts().size(), 2u);
    EXPECT_EQ(notices.size(), 2); // the bare key's owner and the second owner are told
    EXPECT_EQ(input->keyClaimCount({K, 0}), 0);

    monitor.setLinkShortcuts({
        {"/b/second", {K, Cmd, LinkType::folder}},
        {"/a/first", {K, Cmd, LinkType::folder}},
    });
    EXPECT_EQ(notices.size(), 2); // told once, not on every reload
}

TEST_F(LauncherMonitorTest, RemovingTheListenerReleasesTheKeys) {
    monitor.setLinkShortcuts({{"/a", {K, Cmd, LinkType::folder}}});
    monitor.registerListener();
    monitor.registerListener(); // re-registering replaces, never doubles
    EXPECT_EQ(input->keyClaimCount({K, Cmd}), 1);
    EXPECT_EQ(manager.keyboardListeners().size(), 1u);
    monitor.removeKeyboardListener();
    EXPECT_FALSE(monitor.isRegistered());
    EXPECT_EQ(input->keyClaimCount({K, Cmd}), 0);
    EXPECT_FALSE(input->keyDown(K, Cmd));
}

TEST_F(LauncherMonitorTest, AShortcutAnotherProgramHoldsIsMarkedAndToldOnce) {
    // Set before registering, because registerListener() is the step after which the mark is
    // checked.
    input->setHeldElsewhere({K, Cmd}, true);
    int changes = 0;
    QObject::connect(&monitor, &LauncherMonitor::heldShortcutsChanged, [&] { ++changes; });
    monitor.setLinkShortcuts({{"/held", LinkShortcut{K, Cmd, LinkType::folder}},
                              {"/free", LinkShortcut{F5, Cmd, LinkType::folder}}});
    monitor.registerListener();
    EXPECT_TRUE(monitor.isHeldElsewhere("/held"));
    EXPECT_FALSE(monitor.isHeldElsewhere("/free"));
    // Two shortcuts are registered but only one is held, and the signal comes once.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains("/held"));

    // Registered again (shortcuts reloaded): no second toast.
    monitor.registerListener();
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(changes, 1);

    // Released by the other program: the mark goes.
    input->setHeldElsewhere({K, Cmd}, false);
    monitor.registerListener();
    EXPECT_FALSE(monitor.isHeldElsewhere("/held"));
    // Losing the mark is a change too, so the count goes from 1 to 2.
    EXPECT_EQ(changes, 2);
    // Unregisters while changes is still alive; the connected lambda holds a reference to it.
    monitor.removeKeyboardListener();
}
