// The Space feature object: its settings with their fallbacks, and the shortcut monitor.
#include "SpaceTestSupport.h"

#include "Base/NotificationCenter.h"
#include "Input/InputEventManager.h"
#include "Platform/Sim/SimInput.h"
#include "Space/Space.h"
#include "Space/SpaceMonitor.h"

using namespace vl;
using namespace vl::test;

namespace {

// Checks the Space feature through the shared settings store: which values start() writes, how the
// getters treat unusable ones, and when the shortcut is taken. Key events are handed straight to a
// SpaceMonitor, whose null result means the key was swallowed, while the fixture counts how often
// the snapshot list is opened. Changed settings are mostly announced by posting
// SpaceConfigChanged, which also starts and stops the shared feature. Store, feature and
// notification center are shared objects, so a test must first set the values it depends on.
constexpr quint64 command = EventFlags::Command;
constexpr quint64 shift = EventFlags::Shift;
constexpr quint64 option = EventFlags::Option;
constexpr quint16 keyS = 1;
constexpr quint16 keyF5 = 96;

class SpaceFeature : public SpaceDesktopTest {
protected:
    void SetUp() override {
        SpaceDesktopTest::SetUp();
        // The callback captures the fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        Space::setOpenSpaceView([this] { ++opened; });
    }
    void TearDown() override {
        Space::setOpenSpaceView({});
        SpaceDesktopTest::TearDown();
    }
    int opened = 0;
};

InputEvent keyDown(quint16 key, quint64 flags) {
    InputEvent event;
    event.type = EventType::KeyDown;
    event.keyCode = key;
    event.flags = flags;
    return event;
}

} // namespace

TEST_F(SpaceFeature, DefaultsAreWrittenOnlyWhenMissingAndGettersFallBack) {
    auto& store = SettingsStore::shared();
    // A value is stored before start() so that the test can tell filling in missing defaults from
    // overwriting the user's choice. Being false, it also keeps the feature from running.
    store.setValue("space", false);
    Space::shared().start();
    EXPECT_FALSE(store.boolOr("space", true)); // not written over
    EXPECT_EQ(store.uintValue("spaceShortcutKey"), 0xFFFFu);
    EXPECT_EQ(store.uintValue("spaceShortcutFlags"), ~quint64(0));
    EXPECT_EQ(store.stringValue("spaceRestoreMode"), "Minimize");
    EXPECT_EQ(store.boolValue("spaceSkipMinimized"), true);
    EXPECT_FALSE(Space::shared().isRunning());
    Space::shared().stopIfRunning();

    // Matching is exact, including case: "keep" gives minimize, which shows that it fell back
    // instead of matching Keep. A value of another type and a missing value end up at minimize as
    // well.
    struct Case {
        QVariant stored;
        SpaceRestoreMode expected;
    } modes[] = {{"Keep", SpaceRestoreMode::keep},         {"Close", SpaceRestoreMode::close},
                 {"minimize", SpaceRestoreMode::minimize}, {"keep", SpaceRestoreMode::minimize},
                 {42, SpaceRestoreMode::minimize},         {QVariant(), SpaceRestoreMode::minimize}};
    for (const auto& c : modes) {
        // An invalid QVariant stands for a setting that is absent, so the key is removed instead
        // of being stored empty.
        if (c.stored.isValid())
            store.setValue("spaceRestoreMode", c.stored);
        else
            store.remove("spaceRestoreMode");
        EXPECT_EQ(Space::restoreMode(), c.expected) << c.stored.toString().toStdString();
    }
    // 70000 does not fit in 16 bits. Plain narrowing would turn it into 4464, a different key, so
    // the getter has to check the range and return 0xFFFF.
    store.setValue("spaceShortcutKey", QVariant::fromValue<qint64>(70000));
    EXPECT_EQ(Space::shortcutKey(), 0xFFFF);
    store.setValue("spaceShortcutKey", "S");
    EXPECT_EQ(Space::shortcutKey(), 0xFFFF);
    Space::setRestoreMode(SpaceRestoreMode::close);
    EXPECT_EQ(store.stringValue("spaceRestoreMode"), "Close");
}

TEST_F(SpaceFeature, TheShortcutOpensTheSnapshotListAndIsSwallowedWithExtraModifiersToo) {
    InputEventManager manager(std::make_shared<sim::SimInput>());
    SpaceMonitor monitor(manager);
    auto& store = SettingsStore::shared();
    store.setValue("spaceShortcutKey", QVariant::fromValue<quint64>(keyS));
    store.setValue("spaceShortcutFlags", QVariant::fromValue<quint64>(command | shift));
    monitor.start();
    // The stored modifiers must all be held, and further ones do no harm: Command+Shift+Option
    // still matches Command+Shift, while Command alone does not. The last row has the right
    // modifiers with another key.
    struct Case {
        quint16 key;
        quint64 flags;
        bool swallowed;
    } cases[] = {{keyS, command | shift, true},
                 {keyS, command | shift | option, true},
                 {keyS, command, false},
                 {keyS, 0, false},
                 {2, command | shift, false}};
    int expectedOpens = 0;
    for (const auto& c : cases) {
        const InputEvent event = keyDown(c.key, c.flags);
        EXPECT_EQ(monitor.handleKeyEvent(EventType::KeyDown, event) == nullptr, c.swallowed) << c.flags;
        // Draining after every event counts an opening that was queued in the row that caused it,
        // not in a later one.
        drain();
        expectedOpens += c.swallowed ? 1 : 0;
        EXPECT_EQ(opened, expectedOpens);
    }
    // With the feature off the key goes on to the application.
    store.setValue("space", false);
    // No SpaceConfigChanged is posted after the switch, so the stored setting alone must be enough
    // to let the key through.
    EXPECT_NE(monitor.handleKeyEvent(EventType::KeyDown, keyDown(keyS, command | shift)), nullptr);
    monitor.stop();
    EXPECT_FALSE(monitor.hasListener());
}

TEST_F(SpaceFeature, AShortcutWithoutModifiersIsNeverTakenExceptOnFunctionKeys) {
    InputEventManager manager(std::make_shared<sim::SimInput>());
    SpaceMonitor monitor(manager);
    auto& store = SettingsStore::shared();
    monitor.start();
    store.setValue("spaceShortcutKey", QVariant::fromValue<quint64>(keyS));
    store.setValue("spaceShortcutFlags", QVariant::fromValue<quint64>(0));
    // The monitor was started before these values were stored. The change is announced once both
    // key and flags are in place, so that they are seen as a pair.
    NotificationCenter::shared().post("SpaceConfigChanged");
    EXPECT_NE(monitor.handleKeyEvent(EventType::KeyDown, keyDown(keyS, 0)), nullptr);
    // A refused shortcut must not be claimed either, or a plain S would be reserved without doing
    // anything.
    EXPECT_FALSE(monitor.claimedCombination().has_value());

    // The flags are still 0 from above. Only the key changes, so the different outcome comes from
    // F5 being a function key.
    store.setValue("spaceShortcutKey", QVariant::fromValue<quint64>(keyF5));
    NotificationCenter::shared().post("SpaceConfigChanged");
    EXPECT_EQ(monitor.handleKeyEvent(EventType::KeyDown, keyDown(keyF5, 0)), nullptr);
    ASSERT_TRUE(monitor.claimedCombination().has_value());
    EXPECT_EQ(monitor.claimedCombination()->keyCode, keyF5);
}

TEST_F(SpaceFeature, ConfigurationChangesStartAndStopOneListener) {
    auto& store = SettingsStore::shared();
    store.setValue("space", false);
    auto& manager = InputEventManager::shared();
    Space::shared().start();
    // The shared manager may already hold other listeners, so the test compares against a count
    // taken while the feature is off.
    const size_t before = manager.keyboardListeners().size();
    EXPECT_FALSE(Space::shared().isRunning());
    store.setValue("space", true);
    NotificationCenter::shared().post("SpaceConfigChanged");
    // The second post repeats an unchanged configuration. It must find the feature running and not
    // add a second listener, which the count of before + 1 checks.
    NotificationCenter::shared().post("SpaceConfigChanged");
    EXPECT_TRUE(Space::shared().isRunning());
    EXPECT_EQ(manager.keyboardListeners().size(), before + 1);
    store.setValue("space", false);
    NotificationCenter::shared().post("SpaceConfigChanged");
    EXPECT_FALSE(Space::shared().isRunning());
    EXPECT_EQ(manager.keyboardListeners().size(), before);
}
