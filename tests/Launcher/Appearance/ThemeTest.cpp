/*
 * Checks how a LauncherTheme is read from the settings store and when the shared manager renews
 * its own. fromDefaults() reads the store at the moment of the call, so most tests write a few
 * keys and build a theme straight away. The last test goes through LauncherThemeManager, which
 * rebuilds in a later turn of the event loop and must be given time to do so.
 */
#include "AppearanceFixture.h"
#include "Launcher/Appearance/LauncherThemeManager.h"

#include <QCoreApplication>

using namespace vl;
using vl::test::AppearanceFixture;

namespace {

const QColor black(Qt::black);
const QColor white(Qt::white);

class Theme : public AppearanceFixture {};

} // namespace

// The first half runs before setUpLauncher, so no key is set. Offset numbers then read as 0 - 10 =
// -10, except the panel opacity, which the theme already limits to 0.
TEST_F(Theme, AnEmptyStoreGivesTheFallbacksAndTheSetUpGivesTheDefaults) {
    LauncherTheme t = LauncherTheme::fromDefaults();
    EXPECT_EQ(t.textSize, 12);
    EXPECT_EQ(t.linkIconSize, 100);
    EXPECT_DOUBLE_EQ(t.linkBackgroundOpacity, 0.2);
    EXPECT_EQ(t.panelBackgroundOpacity, 0);
    EXPECT_EQ(t.panelWidth, 0);
    EXPECT_EQ(t.backgroundColor, black);
    EXPECT_EQ(t.backgroundColorOpacity, -10);
    EXPECT_EQ(t.backgroundBlur, -10);
    for (const QColor& c : {t.linkTextColor, t.linkBackgroundColor, t.panelTextColor, t.panelBackgroundColor})
        EXPECT_EQ(c, white);
    EXPECT_FALSE(t.panelStretch);
    EXPECT_FALSE(t.panelTextBold);
    // Never-set offset keys read -10: what is drawn stays within 0...1.
    EXPECT_EQ(t.drawnBackgroundOpacity(), 0);
    EXPECT_EQ(t.drawnBackgroundBlur(), 0);
    EXPECT_EQ(drawnBackgroundImageOpacity(), 0);
    EXPECT_EQ(drawnBackgroundImageBlur(), 0);

    // Once the defaults are stored, the offset is taken off: the background opacity reads 0.25 and
    // the panel opacity 0.1.
    setUpLauncher();
    t = LauncherTheme::fromDefaults();
    EXPECT_NEAR(t.panelBackgroundOpacity, 0.1, 1e-9);
    EXPECT_EQ(t.panelWidth, 230);
    EXPECT_NEAR(t.backgroundColorOpacity, 0.25, 1e-9);
    EXPECT_DOUBLE_EQ(t.backgroundBlur, 1);
    EXPECT_NEAR(drawnBackgroundImageOpacity(), 0.75, 1e-9);
    EXPECT_DOUBLE_EQ(drawnBackgroundImageBlur(), 25);
}

// Stores one number under three keys to show where the limits apply. Panel opacity is limited to
// 0...0.8 in the theme itself; background opacity and blur keep the raw difference and are limited
// to 0...1 when drawn. So 11.0 gives 0.8 for the panel and 1 for the others, and 5.0 gives -5 in
// the theme but 0 when drawn.
TEST_F(Theme, OffsetNumbersAreReadMinusTenAndClampedWhereTheyAreDrawn) {
    const struct {
        double stored;
        double panelOpacity;
        double drawnOpacity;
    } cases[] = {{10.0, 0, 0},     {10.5, 0.5, 0.5}, {10.8, 0.8, 0.8}, {11.0, 0.8, 1},
                 {10.9, 0.8, 0.9}, {5.0, 0, 0},      {25.0, 0.8, 1}};
    for (const auto& c : cases) {
        store().setValue("launcherPanelOpacity", c.stored);
        store().setValue("launcherBackgroundColorOpacity", c.stored);
        store().setValue("launcherBackgroundBlur", c.stored);
        const LauncherTheme t = LauncherTheme::fromDefaults();
        EXPECT_NEAR(t.panelBackgroundOpacity, c.panelOpacity, 1e-9) << c.stored;
        EXPECT_NEAR(t.backgroundColorOpacity, c.stored - 10, 1e-9) << "not clamped in the theme";
        EXPECT_NEAR(t.drawnBackgroundOpacity(), c.drawnOpacity, 1e-9) << c.stored;
        EXPECT_NEAR(t.drawnBackgroundBlur(), c.drawnOpacity, 1e-9) << c.stored;
    }
}

// No conversion is attempted, even where one would work: the text "0.5" is not read as a number,
// nor 1 as a true flag. Each key falls back to the value it has in an empty store.
TEST_F(Theme, ValuesOfTheWrongTypeCountAsAbsent) {
    store().setValue("launcherTextSize", QStringLiteral("big"));
    store().setValue("launcherLinkIconSize", true);
    store().setValue("launcherLinkOpacity", QStringLiteral("0.5"));
    store().setValue("launcherPanelOpacity", QStringLiteral("10.5"));
    store().setValue("launcherPanelStretch", 1);
    store().setValue("launcherBackgroundColor", 3.0);
    store().setValue("launcherPanelWidth", QStringLiteral("300"));
    const LauncherTheme t = LauncherTheme::fromDefaults();
    EXPECT_EQ(t.textSize, 12);
    EXPECT_EQ(t.linkIconSize, 100);
    EXPECT_DOUBLE_EQ(t.linkBackgroundOpacity, 0.2);
    EXPECT_EQ(t.panelBackgroundOpacity, 0);
    EXPECT_FALSE(t.panelStretch);
    EXPECT_EQ(t.backgroundColor, black);
    EXPECT_EQ(t.panelWidth, 0);
}

// The four following colours become black on a light background and white on any other. Yellow
// counts as light and pure blue does not, because luma weighs the channels differently; a plain
// average would put blue at a third and yellow at two thirds.
TEST_F(Theme, AutomaticColoursFollowTheBackgroundsContrast) {
    setUpLauncher();
    const struct {
        const char* background;
        QColor expected;
    } cases[] = {{"1.000000,1.000000,1.000000", black},
                 {"0.400000,0.400000,0.400000", white},
                 {"0.500000,0.500000,0.500000", white}, // luma exactly 0.5 is not light
                 {"1.000000,1.000000,0.000000", black},
                 {"0.000000,0.000000,1.000000", white}};
    for (const auto& c : cases) {
        store().setValue("launcherBackgroundColor", QString::fromLatin1(c.background));
        const LauncherTheme t = LauncherTheme::fromDefaults();
        for (const QColor& colour :
             {t.linkTextColor, t.linkBackgroundColor, t.panelTextColor, t.panelBackgroundColor})
            EXPECT_EQ(colour, c.expected) << c.background;
    }
}

TEST_F(Theme, CustomColoursAreUsedOnlyWhileTheirFlagIsOffAndFallBackToTheContrast) {
    setUpLauncher();
    store().setValue("launcherBackgroundColor", QStringLiteral("1.000000,1.000000,1.000000"));
    store().setValue("launcherPanelTextColor", QStringLiteral("1.000000,0.000000,0.000000"));
    EXPECT_EQ(LauncherTheme::fromDefaults().panelTextColor, black) << "automatic ignores the stored text";
    // The stored red was there all along; turning the flag off is enough to bring it into use.
    store().setValue("launcherAutoPanelTextColor", false);
    EXPECT_EQ(LauncherTheme::fromDefaults().panelTextColor, QColor(Qt::red));

    store().setValue("launcherAutoLinkTextColor", false);
    // Unusable colours: empty, too few parts, words in place of numbers, and an empty middle part.
    // The background is white here, so the contrast they fall back to is black.
    for (const char* bad : {"", "0.1,0.2", "red,green,blue", "0.1,,0.2"}) {
        store().setValue("launcherLinkTextColor", QString::fromLatin1(bad));
        EXPECT_EQ(LauncherTheme::fromDefaults().linkTextColor, black) << "contrast, not black: " << bad;
    }
    // The background has no contrast to fall back to, so an unreadable one becomes black.
    for (const char* bad : {"", "0.5,0.5"}) {
        store().setValue("launcherBackgroundColor", QString::fromLatin1(bad));
        EXPECT_EQ(LauncherTheme::fromDefaults().backgroundColor, black) << bad;
    }
}

TEST_F(Theme, TheManagerRebuildsAfterTheTurnAndOnceForABurst) {
    setUpLauncher();
    auto& manager = LauncherThemeManager::shared();
    // Runs whatever the set-up left pending, so that the count below starts from a quiet manager.
    QCoreApplication::processEvents();
    int rebuilds = 0;
    // The manager outlives this test and the lambda refers to a local counter, so the connection
    // is cut at the end.
    const auto connection =
        QObject::connect(&manager, &LauncherThemeManager::themeChanged, [&] { ++rebuilds; });
    store().setValue("launcherTextSize", 20.0);
    NotificationCenter::shared().post("LauncherThemeChanged");
    store().setValue("launcherTextSize", 22.0);
    NotificationCenter::shared().post("LauncherThemeChanged");
    EXPECT_EQ(rebuilds, 0) << "never in the same turn";
    EXPECT_NE(manager.currentTheme().textSize, 22);
    // Both posts are answered by this one turn, and the theme goes straight to 22 without a
    // rebuild for the 20.
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(manager.currentTheme().textSize, 22) << "the rebuild reads the store as it then is";

    // A store change without the notification shows nothing until the next one.
    store().setValue("launcherTextSize", 9.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.currentTheme().textSize, 22);
    // Asking for a reload directly does what the notification does, and the result is again read
    // after a turn of the event loop.
    manager.reloadTheme();
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(manager.currentTheme().textSize, 9);
    QObject::disconnect(connection);
}
