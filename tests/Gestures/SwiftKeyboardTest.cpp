/*
 * Checks how gesture settings turn from text into values and back, then runs the keyboard feature
 * on simulated input. Starting the feature fills in missing settings, giving a default modifier
 * only where no action or link holds it, and starts the monitor, which listens for keys and loads
 * the link shortcuts. The static getters read the stored settings directly and need no running
 * feature. A changed on/off setting takes effect when the configuration change is posted, or when
 * the stop helper looks at it, so tests write first and announce afterwards.
 */
#include "GestureTestSupport.h"

#include "Base/Localization.h"

#include "Gestures/SwiftKeyboard.h"
#include "Gestures/SwiftKeyboardMonitor.h"
#include "Gestures/SwiftMod.h"
#include "Gestures/SwiftModeTitles.h"
#include "Input/InputEventManager.h"
#include "Input/Windows/SwiftMaxData.h"
#include "Platform/Sim/SimInput.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace vl;
using namespace vl::test;

namespace {
using A = SwiftKeyboardAction;
} // namespace

TEST(SwiftGestureValues, TextsMatchExactlyAndCaseSensitively) {
    // The left side is what is stored on disk. Near misses such as another case or the long form
    // Escape must give no value, not a guess.
    const std::vector<std::pair<QString, std::optional<SwiftShortcut>>> table{
        {"Command", SwiftShortcut::command},
        {"Control", SwiftShortcut::control},
        {"Option", SwiftShortcut::option},
        {"Shift", SwiftShortcut::shift},
        {"Esc", SwiftShortcut::escape},
        {"Disabled", SwiftShortcut::disabled},
        {"command", std::nullopt},
        {"esc", std::nullopt},
        {"ESC", std::nullopt},
        {"Escape", std::nullopt},
        {"", std::nullopt}};
    for (const auto& [text, expected] : table) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(swiftShortcutFromRaw(text), expected);
        // Known texts must also survive the way back, since the same text is written when a
        // setting is saved.
        if (expected) {
            EXPECT_EQ(rawValue(*expected), text);
        }
    }
    // The two spellings differ in a single capital letter, and only the first is known.
    EXPECT_EQ(swiftMaximizeModeFromRaw("Fullscreen"), SwiftMaximizeMode::full);
    EXPECT_FALSE(swiftMaximizeModeFromRaw("FullScreen"));
    EXPECT_EQ(swiftCloseModeFromRaw("Force"), SwiftCloseMode::force);
    EXPECT_FALSE(swiftCloseModeFromRaw("force"));
    // Each modifier has its own flag; Escape and Disabled have none.
    EXPECT_EQ(flagBit(SwiftShortcut::command), 0x100000u);
    EXPECT_EQ(flagBit(SwiftShortcut::option), 0x80000u);
    EXPECT_EQ(flagBit(SwiftShortcut::escape), 0u);
    for (SwiftMaximizeMode mode : kSwiftMaximizeModes)
        EXPECT_FALSE(title(mode).startsWith("swift."));
    for (SwiftCloseMode mode : kSwiftCloseModes)
        EXPECT_FALSE(title(mode).startsWith("swift."));
}

TEST(SwiftGestureValues, EveryActionRowTitleIsInEveryLanguage) {
    // Goes through every pair of action and language, and the failure message names the pair whose
    // title is missing.
    for (const auto& info : kSwiftKeyboardActionInfo)
        for (const QString& language : StringTable::languages())
            EXPECT_TRUE(StringTable::contains(language, info.titleKey))
                << info.titleKey << " " << language.toStdString();
}

TEST(SwiftGestureValues, MaxDataKeysDifferByProcessToo) {
    const SwiftMaxData a{100, 7};
    const SwiftMaxData b{200, 7};
    EXPECT_NE(a, b);
    // Three values go in and two remain: the repeated {100, 7} is dropped, while {200, 7} stays
    // although it shares the 7. This needs the hash and the equality to agree on equal values.
    EXPECT_EQ(std::unordered_set<SwiftMaxData>({a, b, SwiftMaxData{100, 7}}).size(), 2u);
}

namespace {

class SwiftKeyboardFeatureTest : public GestureTest {
protected:
    // Each member is built from the one before it, so the order of declaration matters;
    // destruction runs the other way, the feature first and the input last.
    std::shared_ptr<sim::SimInput> input = std::make_shared<sim::SimInput>();
    InputEventManager events{input};
    SwiftKeyboardMonitor monitor{events};
    SwiftKeyboard feature{monitor};
};

} // namespace

TEST_F(SwiftKeyboardFeatureTest, AFreshInstallationGetsTheDefaultsAndRuns) {
    // Nothing is stored yet, so every value checked below was written by this call.
    feature.start();
    EXPECT_EQ(settings().boolValue("swiftKeyboard"), true);
    EXPECT_EQ(settings().doubleValue("swiftKeyboardDetection"), 0.5);
    const std::vector<std::pair<A, QString>> expected{
        {A::minimize, "Disabled"}, {A::restore, "Disabled"}, {A::maximize, "Disabled"},
        {A::close, "Disabled"},    {A::launcher, "Command"}, {A::space, "Control"},
        {A::slide, "Disabled"},    {A::focus, "Option"},     {A::switcher, "Disabled"}};
    for (const auto& [action, value] : expected)
        EXPECT_EQ(text(action), value) << settingsKey(action).toStdString();
    EXPECT_EQ(text("swiftKeyboardMaximizeMode"), "Maximize");
    EXPECT_EQ(text("swiftKeyboardCloseMode"), "Standard");
    EXPECT_TRUE(feature.isRunning());
    EXPECT_TRUE(monitor.isRunning());
    // Exactly one listener: starting the feature must not register the monitor twice.
    EXPECT_EQ(events.keyboardListeners().size(), 1u);
}

TEST_F(SwiftKeyboardFeatureTest, ADefaultGoesOnlyToAnUnheldModifier) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QVariant>> stored;
        std::vector<std::pair<qint64, QString>> links;
        std::vector<std::pair<A, QString>> expected;
    };
    // In the first case minimize already holds Command. Launcher has no stored value and would get
    // Command, finds it taken and is stored as Disabled, while Space still gets its free Control.
    // Links count as holders in the same way. A value that is present is never replaced, even one
    // that cannot be read as a modifier.
    const std::vector<Case> cases{
        {"another action holds Command",
         {{"swiftKeyboardMinimize", "Command"}},
         {},
         {{A::minimize, "Command"}, {A::launcher, "Disabled"}, {A::space, "Control"}}},
        {"a link holds Control", {}, {{5, "Control"}}, {{A::space, "Disabled"}, {A::launcher, "Command"}}},
        {"slide, registered before focus, holds Option",
         {{"swiftKeyboardSlide", "Option"}},
         {},
         {{A::focus, "Disabled"}, {A::slide, "Option"}}},
        {"Disabled stays Disabled", {{"swiftKeyboardLauncher", "Disabled"}}, {}, {{A::launcher, "Disabled"}}},
        {"an unknown text is kept", {{"swiftKeyboardSpace", "Hyper"}}, {}, {{A::space, "Hyper"}}},
        // Not overwritten, and no binding.
        {"a stored Bool counts as present", {{"swiftKeyboardFocus", true}}, {}, {{A::focus, "(absent)"}}},
        {"an unknown text holds nothing",
         {{"swiftKeyboardMinimize", "command"}},
         {},
         {{A::launcher, "Command"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // start() fills in only what is absent, so values left from the previous case would be
        // taken for the user's own choice.
        for (A action : kSwiftKeyboardActions)
            settings().remove(settingsKey(action));
        // keys() returns a list of its own, so rows can be deleted while the loop runs.
        for (const auto& row : store().getSwiftKeyboardLinks().keys())
            store().deleteSwiftKeyboardLink(row);
        for (const auto& [key, value] : c.stored)
            settings().setValue(key, value);
        for (const auto& [id, shortcut] : c.links)
            store().setSwiftKeyboardLink(id, shortcut);
        // The feature is not stopped between cases, so from the second case on this also shows
        // that start() fills in defaults while the feature is already running.
        feature.start();
        // Only the actions a case is about are listed. The text helper gives (absent) for a value
        // that is not text, which is how the stored Bool shows up.
        for (const auto& [action, value] : c.expected)
            EXPECT_EQ(text(action), value) << settingsKey(action).toStdString();
    }
}

// The feature is never started here, so there are no defaults: the getters see only what the test
// writes.
TEST_F(SwiftKeyboardFeatureTest, GettersFallBackOnUnknownTexts) {
    settings().setValue("swiftKeyboardMaximizeMode", "fullscreen");
    settings().setValue("swiftKeyboardCloseMode", "force");
    settings().setValue("swiftKeyboardClose", "Disabled");
    settings().setValue("swiftKeyboardRestore", "Esc");
    // A wrong capital makes the text unknown, and the getter falls back to the plain mode without
    // failing.
    EXPECT_EQ(SwiftKeyboard::maximizeMode(), SwiftMaximizeMode::max);
    EXPECT_EQ(SwiftKeyboard::closeMode(), SwiftCloseMode::standard);
    // A stored Disabled and a missing setting look the same to the caller: no shortcut.
    EXPECT_FALSE(SwiftKeyboard::closeShortcut());
    EXPECT_EQ(SwiftKeyboard::restoreShortcut(), SwiftShortcut::escape);
    EXPECT_FALSE(SwiftKeyboard::minimizeShortcut()); // absent
    // Without a stored value the getter gives 0.0, not the 0.5 that start() would write.
    EXPECT_EQ(SwiftKeyboard::detection(), 0.0);
    settings().setValue("swiftKeyboardMaximizeMode", "Fullscreen");
    SwiftKeyboard::setCloseMode(SwiftCloseMode::direct);
    // The getter follows the new text at once, so nothing is cached between calls.
    EXPECT_EQ(SwiftKeyboard::maximizeMode(), SwiftMaximizeMode::full);
    EXPECT_EQ(text("swiftKeyboardCloseMode"), "Direct");
}

TEST_F(SwiftKeyboardFeatureTest, TheSettingStartsAndStopsTheMonitorWhichReloadsItsLinks) {
    feature.start();
    settings().setValue("swiftKeyboard", false);
    // The post is what makes the feature read its setting again and stop the monitor.
    NotificationCenter::shared().post("SwiftKeyboardConfigChanged");
    EXPECT_FALSE(feature.isRunning());
    EXPECT_FALSE(monitor.isRunning());
    // A stopped monitor must also give up its place among the listeners, or keys would still reach
    // it.
    EXPECT_TRUE(events.keyboardListeners().empty());

    // Written while the monitor is stopped, so the restart below has to load them. Hyper is no
    // known modifier and must not get an entry.
    store().setSwiftKeyboardLink(3, "Shift");
    store().setSwiftKeyboardLink(4, "Disabled");
    store().setSwiftKeyboardLink(5, "Hyper");
    settings().setValue("swiftKeyboard", true);
    NotificationCenter::shared().post("SwiftKeyboardConfigChanged");
    EXPECT_TRUE(feature.isRunning());
    EXPECT_TRUE(monitor.isRunning());
    // Every known text is kept, Disabled included; others are skipped.
    EXPECT_EQ(monitor.linkShortcuts(),
              (std::map<qint64, SwiftShortcut>{{3, SwiftShortcut::shift}, {4, SwiftShortcut::disabled}}));
}

TEST_F(SwiftKeyboardFeatureTest, TheStopHelperStopsOnlyAFeatureWhoseSettingIsOff) {
    // This test uses the shared instances, not the fixture's members, because the stop helper
    // works on those.
    auto& shared = SwiftKeyboard::shared();
    shared.start();
    ASSERT_TRUE(shared.isRunning());
    SwiftMod::shared().stop();
    // start() stored the feature as switched on, so the helper leaves it alone.
    EXPECT_TRUE(shared.isRunning());
    EXPECT_TRUE(SwiftKeyboardMonitor::shared().isRunning());

    settings().setValue("swiftKeyboard", false); // written, not yet announced
    // The helper reads the setting itself and needs no announcement. It also leaves both shared
    // objects stopped for the tests that follow.
    SwiftMod::shared().stop();
    EXPECT_FALSE(shared.isRunning());
    EXPECT_FALSE(SwiftKeyboardMonitor::shared().isRunning());
}
