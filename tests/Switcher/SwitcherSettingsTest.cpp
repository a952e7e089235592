/*
 * Checks how the switcher's stored settings become the values it works with, and that its settings
 * page follows the main switch. Each test makes a ScopedSettings, writes through its store and
 * then asks Switcher's static getters, which must reflect the latest write without a restart. The
 * number and shortcut tests feed in values outside the useful range to pin down which are clamped,
 * which fall back to a default and which are refused. The first test alone starts the shared
 * Switcher.
 */
#include "Switcher/Switcher.h"

#include "Components/DisabledOverlay.h"
#include "Components/SwitchToggle.h"
#include "Switcher/SwitcherSettingWin.h"

#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vl;

TEST(SwitcherSettings, DefaultsAreWrittenOnceAndReadBackWithTheirFallbacks) {
    test::ScopedSettings settings;
    Switcher::shared().start();
    auto& store = settings.store();
    EXPECT_EQ(store.value("switcher"), QVariant(true));
    EXPECT_EQ(store.uintValue("switcherShortcutKey"), 48u);
    EXPECT_EQ(store.uintValue("switcherShortcutFlags"), 0x80000u);
    EXPECT_EQ(store.stringOr("switcherMode", {}), "switch");
    EXPECT_EQ(store.stringOr("switcherSize", {}), "medium");
    EXPECT_EQ(store.doubleValue("switcherWidth"), 300.0);
    EXPECT_EQ(store.doubleValue("switcherMaxItemsPerColumn"), 8.0);
    // The shared instance outlives this test, so it is stopped before the mode is changed and the
    // scoped settings go.
    Switcher::shared().stopIfRunning();

    store.setValue("switcherMode", "Select");
    EXPECT_FALSE(Switcher::isSelectMode()) << "only \"select\" selects";
    store.setValue("switcherMode", "select");
    EXPECT_TRUE(Switcher::isSelectMode());
}

TEST(SwitcherSettings, WidthAndColumnsAreFiniteAndInRange) {
    test::ScopedSettings settings;
    struct Case {
        QVariant stored;
        double width;
        double items;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One stored value goes into both settings, so a row tests two ranges. 333.7 fits the width
    // but is cut to 20 items; 0 rises to 150 and 4; 10000 drops to 600 and 20. NaN, infinity and
    // text are not clamped but give the defaults 300 and 8, so infinity must not end up at the
    // upper limit of 600.
    const Case cases[] = {
        {QVariant(333.7), 333.7, 20}, {QVariant(0.0), 150, 4},      {QVariant(nan), 300, 8},
        {QVariant(inf), 300, 8},      {QVariant(10000.0), 600, 20}, {QVariant("wide"), 300, 8},
    };
    for (const Case& c : cases) {
        settings.store().setValue("switcherWidth", c.stored);
        settings.store().setValue("switcherMaxItemsPerColumn", c.stored);
        EXPECT_DOUBLE_EQ(Switcher::width(), c.width) << c.stored.toString().toStdString();
        EXPECT_DOUBLE_EQ(Switcher::maxItemsPerColumn(), c.items) << c.stored.toString().toStdString();
    }
}

TEST(SwitcherSettings, AShortcutWithoutAModifierIsNone) {
    test::ScopedSettings settings;
    auto& store = settings.store();
    store.setValue("switcherShortcutKey", QVariant::fromValue<quint64>(48));
    store.setValue("switcherShortcutFlags", QVariant::fromValue<quint64>(0x80000));
    EXPECT_TRUE(Switcher::hasShortcut());
    store.setValue("switcherShortcutFlags", QVariant::fromValue<quint64>(0));
    EXPECT_FALSE(Switcher::hasShortcut());
    // With all bits set, 0x80000 is among them, yet the shortcut is refused. Looking for that one
    // bit is therefore not enough to accept the flags.
    store.setValue("switcherShortcutFlags", QVariant::fromValue<quint64>(~quint64(0)));
    EXPECT_FALSE(Switcher::hasShortcut());
    // The accepted flags are put back first, so the key 0xFFFF alone has to make the shortcut
    // invalid.
    store.setValue("switcherShortcutFlags", QVariant::fromValue<quint64>(0x80000));
    store.setValue("switcherShortcutKey", QVariant::fromValue<quint64>(0xFFFF));
    EXPECT_FALSE(Switcher::hasShortcut());
}

// Switched off, the page's settings rest under the kit's frosted cover, which goes with the
// switch.
TEST(SwitcherSettings, ASwitchedOffFeatureIsCoveredLikeEveryOtherPage) {
    test::ScopedSettings settings;
    settings.store().setValue("switcher", false);
    // The switch is already off in the store when the page is built, so the cover must be right
    // from the start and not only after a click.
    std::unique_ptr<QWidget> page(SwitcherSettingWin::makePage(nullptr));
    page->resize(page->sizeHint());
    auto* overlay = page->findChild<DisabledOverlay*>("disabledOverlay");
    auto* enable = page->findChild<SwitchToggle*>("switcher");
    ASSERT_TRUE(overlay && enable);
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_FALSE(page->findChild<QWidget*>("switcherMode")->isEnabled());

    enable->click();
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_TRUE(page->findChild<QWidget*>("switcherMode")->isEnabled());
    EXPECT_EQ(settings.store().value("switcher"), QVariant(true));
    enable->click();
    EXPECT_FALSE(overlay->isHidden());
}
