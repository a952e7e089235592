/*
 * Drives a VantaloopMonitor with simulated key presses and checks when the Focus shortcut is
 * claimed, swallowed and acted on. A test stores a key and its flags, posts the change and then
 * presses keys on the simulated input. The outcome is read from what keyDown returns, the stored
 * focus value, the claims held and the number of change notifications. The settings store and the
 * notification center are shared by the process, so setup clears the focus value before each test.
 */
#include "App/Controller/VantaloopMonitor.h"

#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Input/InputEventManager.h"
#include "Platform/Sim/SimInput.h"

#include <gtest/gtest.h>

using namespace vl;

namespace {
constexpr quint16 kF = 3;   // the F key
constexpr quint16 kF5 = 96; // a function key
constexpr quint64 CmdShift = EventFlags::Command | EventFlags::Shift;

class VantaloopMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore::shared().remove("focus");
        input = std::make_shared<sim::SimInput>();
        input->setEnforceClaims(true);
        manager = std::make_unique<InputEventManager>(input);
        monitor = std::make_unique<VantaloopMonitor>(*manager);
        observation = NotificationCenter::shared().observe("FocusConfigChanged",
                                                           [this](const QVariantMap&) { ++posts; });
    }
    // Both values are written before the post, so a running monitor that reads them on the
    // notification finds a matching pair. The counter is zeroed last because this post reaches the
    // fixture's own observer too, and the tests count only what a key press causes.
    void setShortcut(quint64 key, quint64 flags) {
        SettingsStore::shared().setValue("focusShortcutKey", QVariant::fromValue<quint64>(key));
        SettingsStore::shared().setValue("focusShortcutFlags", QVariant::fromValue<quint64>(flags));
        NotificationCenter::shared().post("FocusConfigChanged");
        posts = 0;
    }
    bool focusOn() const { return SettingsStore::shared().boolOr("focus", false); }

    // Members are destroyed in reverse order of declaration, so the monitor goes before the
    // manager it was given by reference.
    std::shared_ptr<sim::SimInput> input;
    std::unique_ptr<InputEventManager> manager;
    std::unique_ptr<VantaloopMonitor> monitor;
    Observation observation;
    int posts = 0;
};
} // namespace

TEST_F(VantaloopMonitorTest, NoShortcutLetsEveryKeyThrough) {
    monitor->start();
    setShortcut(0xFFFF, ~quint64(0));
    EXPECT_FALSE(input->keyDown(kF, CmdShift));
    EXPECT_FALSE(focusOn());
    EXPECT_EQ(posts, 0);
    EXPECT_FALSE(monitor->claimedCombination().has_value());
}

TEST_F(VantaloopMonitorTest, ShortcutFlipsFocusSwallowsAndPosts) {
    setShortcut(kF, CmdShift);
    monitor->start();
    ASSERT_EQ(monitor->claimedCombination(), (KeyCombination{kF, CmdShift}));
    EXPECT_TRUE(input->keyDown(kF, CmdShift));
    EXPECT_TRUE(focusOn());
    EXPECT_EQ(posts, 1);
    // The same press again flips the stored value back: off, on, off, with one post for each flip.
    EXPECT_TRUE(input->keyDown(kF, CmdShift));
    EXPECT_FALSE(focusOn());
    EXPECT_EQ(posts, 2);
    // Command alone is missing Shift: it passes.
    EXPECT_FALSE(input->keyDown(kF, EventFlags::Command));
    EXPECT_EQ(posts, 2);
}

TEST_F(VantaloopMonitorTest, ExtraModifiersStillMatchAndAreSwallowedToo) {
    setShortcut(kF, CmdShift);
    monitor->start();
    // What flips Focus never also reaches the application.
    EXPECT_TRUE(input->keyDown(kF, CmdShift | EventFlags::Option | EventFlags::AlphaShift));
    EXPECT_TRUE(focusOn());
    EXPECT_TRUE(input->reachedApplication().empty());
}

TEST_F(VantaloopMonitorTest, BareKeyIsNeverTakenButABareFunctionKeyIs) {
    setShortcut(kF, 0);
    monitor->start();
    EXPECT_FALSE(monitor->claimedCombination().has_value());
    EXPECT_FALSE(input->keyDown(kF, 0));
    EXPECT_FALSE(focusOn());

    // The monitor is already running here, so the claim has to follow the notification, not a new
    // start.
    setShortcut(kF5, 0);
    EXPECT_EQ(monitor->claimedCombination(), (KeyCombination{kF5, 0}));
    EXPECT_TRUE(input->keyDown(kF5, 0));
    EXPECT_TRUE(focusOn());
}

TEST_F(VantaloopMonitorTest, ReRecordedShortcutMovesTheClaimAndStopReleasesIt) {
    setShortcut(kF, CmdShift);
    monitor->start();
    EXPECT_EQ(input->keyClaimCount({kF, CmdShift}), 1);
    setShortcut(kF5, EventFlags::Control);
    EXPECT_EQ(input->keyClaimCount({kF, CmdShift}), 0);
    EXPECT_EQ(input->keyClaimCount({kF5, EventFlags::Control}), 1);
    monitor->stop();
    EXPECT_EQ(input->keyClaimCount({kF5, EventFlags::Control}), 0);
    EXPECT_FALSE(input->keyDown(kF5, EventFlags::Control));
    EXPECT_FALSE(focusOn());
}

TEST_F(VantaloopMonitorTest, StartTwiceRegistersOneListener) {
    monitor->start();
    monitor->start();
    EXPECT_EQ(manager->keyboardListeners().size(), 1u);
}
