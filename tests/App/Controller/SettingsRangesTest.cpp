// Numbers of the right type but absurd size in the settings file are held to the ranges the
// settings pages offer, where each feature reads them.
#include "Base/SettingsStore.h"
#include "Focus/Focus.h"
#include "Gestures/SwiftKeyboard.h"
#include "Gestures/SwiftMouse.h"
#include "Launcher/Appearance/LauncherTheme.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Window/LauncherWinRules.h"
#include "Slide/Slide.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <limits>

using namespace vl;

// Each row stores a number under its key and reads it back through the feature's own reader. Too
// large a value gives the upper end: an icon size of 1e9 reads as 512. Too small a one need not
// give the lower end: text size 1 reads as 8, but -5 reads as 12.
TEST(SettingsRanges, AbsurdNumbersAreHeldToTheirSettingsRange) {
    QTemporaryDir dir;
    SettingsStore::useFile(dir.filePath("defaults.json"));
    // Finite, yet far beyond any integer type: converting it to int before limiting it would be
    // undefined behaviour.
    const double huge = 1e300;
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* key;
        double stored;
        // Called only in the loop, once the row's value is stored; the common double return lets
        // one table hold every reader.
        std::function<double()> read;
        double expected;
    } cases[] = {
        {"launcherLinkIconSize", 1e9, [] { return readLinkIconSize(); }, 512},
        {"launcherLinkIconSize", -5, [] { return readLinkIconSize(); }, 100},
        {"launcherLinkIconSize", 1e9, [] { return LauncherTheme::fromDefaults().linkIconSize; }, 512},
        {"launcherTextSize", huge, [] { return LauncherTheme::fromDefaults().textSize; }, 24},
        {"launcherTextSize", 1, [] { return LauncherTheme::fromDefaults().textSize; }, 8},
        {"launcherTextSize", -5, [] { return LauncherTheme::fromDefaults().textSize; }, 12},
        {"launcherPanelWidth", -5, [] { return LauncherTheme::fromDefaults().panelWidth; }, 0},
        {"launcherPanelWidth", 1e9, [] { return LauncherTheme::fromDefaults().panelWidth; }, 400},
        {"launcherMaxHeight", 1e12, [] { return readLauncherMaxHeight(); }, 16384},
        {"launcherLinkOpacity", 7, [] { return readLinkOpacity(); }, 1},
        {"launcherLinkOpacity", -3, [] { return readLinkOpacity(); }, 0},
        {"slideDelay", huge, [] { return Slide::delay(); }, 0.5},
        {"slideDistance", -inf, [] { return Slide::distance(); }, 15},
        {"slideMargin", -5, [] { return Slide::margin(); }, 1},
        {"focusDuration", 1e9, [] { return Focus::duration(); }, 0.9},
        {"focusTopTransparentDistance", 1e9, [] { return Focus::topTransparentDistance(); }, 100},
        {"swiftMouseDistance", 1e9, [] { return SwiftMouse::gestureDistance(); }, 200},
        {"swiftMousePathOpacity", 50, [] { return SwiftMouse::pathOpacity(); }, 1},
        {"swiftKeyboardDetection", -5, [] { return SwiftKeyboard::detection(); }, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        SettingsStore::shared().setValue(c.key, c.stored);
        EXPECT_DOUBLE_EQ(c.read(), c.expected);
        // Keys repeat between rows and fromDefaults builds a whole theme, so no row may leave its
        // value behind.
        SettingsStore::shared().remove(c.key);
    }
    // The shared store outlives this test, while dir deletes its folder at the closing brace, so
    // the store is pointed elsewhere first.
    SettingsStore::useFile({});
}
