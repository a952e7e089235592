/*
 * Tests the app's identity strings, its stored settings with their fallbacks, its icons and the
 * choice between the light and dark palettes. The theme tests run the whole path: a setting is
 * written, a notification goes out, the theme manager reacts and the application palette changes,
 * all before the setter returns. Settings, environment variables, the shared preference source and
 * the application palette belong to the whole process, so a test sets up what it depends on and
 * undoes what could reach the next one.
 */
#include "Base/AppIdentity.h"
#include "Base/NotificationCenter.h"
#include "BuildInfo.h"
#include "Platform/ColorSchemePreference.h"
#include "Services/AppIcon.h"
#include "Services/AppSettings.h"
#include "Services/IconManager.h"
#include "Services/ImageHelpers.h"
#include "Services/SettingsTab.h"
#include "Services/SystemColorScheme.h"
#include "Services/ThemeManager.h"
#include "Services/ThemePalettes.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QWidget>

using namespace vl;

namespace {

TEST(AppIdentity, EmbeddedValuesAndDerivedNames) {
    EXPECT_EQ(AppIdentity::appName(), VL_BUILD_APP_NAME);
    EXPECT_EQ(AppIdentity::appVersion(), VL_BUILD_APP_VERSION);
    EXPECT_EQ(AppIdentity::bundleId(), VL_BUILD_BUNDLE_ID);
    EXPECT_EQ(AppIdentity::bundleIdLowercased(), QString(VL_BUILD_BUNDLE_ID).toLower());
    EXPECT_EQ(AppIdentity::databaseFileName(), AppIdentity::appName() + ".db");
    EXPECT_EQ(AppIdentity::logFileName(), AppIdentity::appName() + ".log");
    // The data folder follows XDG_DATA_HOME, so the test run needs that variable set.
    EXPECT_EQ(AppIdentity::dataFolder(),
              qEnvironmentVariable("XDG_DATA_HOME") + "/" + AppIdentity::bundleId());
}

// A stored value counts only if it has the expected type and spelling; otherwise the getter gives
// the same default as for an absent key.
TEST(AppSettings, FallbacksForAbsentAndMistypedValues) {
    test::ScopedSettings settings;
    EXPECT_TRUE(AppSettings::appFirstRun());
    EXPECT_TRUE(AppSettings::appAutoCheckUpdate());
    EXPECT_EQ(AppSettings::appTheme(), AppTheme::system);
    EXPECT_EQ(AppSettings::appIcon(), AppIcon::defaultIcon());
    EXPECT_TRUE(AppSettings::makerSite().isEmpty());

    // The text "false" and the number 0 are not booleans, so both getters still answer true. The
    // real boolean false further down is accepted.
    settings.store().setValue("appFirstRun", QStringLiteral("false"));
    settings.store().setValue("appAutoCheckUpdate", 0);
    EXPECT_TRUE(AppSettings::appFirstRun());
    EXPECT_TRUE(AppSettings::appAutoCheckUpdate());
    settings.store().setValue("appFirstRun", false);
    EXPECT_FALSE(AppSettings::appFirstRun());

    // Matching is case-sensitive: "Dark" is no known value and falls back to system.
    const std::pair<const char*, AppTheme> themes[] = {{"light", AppTheme::light},
                                                       {"dark", AppTheme::dark},
                                                       {"system", AppTheme::system},
                                                       {"Dark", AppTheme::system}};
    for (const auto& [raw, theme] : themes) {
        settings.store().setValue("appTheme", QString(raw));
        EXPECT_EQ(AppSettings::appTheme(), theme) << raw;
    }
    settings.store().setValue("appIcon", QStringLiteral("AppIcon-Summer"));
    // Index 3 is the Summer icon in the fixed order that the AppTypes test checks, so reordering
    // the icons breaks this line too.
    EXPECT_EQ(AppSettings::appIcon(), AppIcon::allIcons()[3]);
    settings.store().setValue("appIcon", QStringLiteral("AppIcon-Retro"));
    EXPECT_EQ(AppSettings::appIcon(), AppIcon::defaultIcon());
}

TEST(AppSettings, SettingTheThemeWritesItsTextAndPosts) {
    test::ScopedSettings settings;
    int posts = 0;
    Observation o =
        NotificationCenter::shared().observe("AppThemeChanged", [&](const QVariantMap&) { ++posts; });
    AppSettings::setAppTheme(AppTheme::dark);
    EXPECT_EQ(settings.store().stringOr("appTheme", {}), "dark");
    // No event loop runs between the setter and this check, so the notification must be delivered
    // synchronously. The theme manager tests rely on the same thing.
    EXPECT_EQ(posts, 1);
}

TEST(AppTypes, RawValuesOrderAndTitles) {
    EXPECT_EQ(rawValue(allAppThemes[0]), "system");
    EXPECT_EQ(rawValue(allAppThemes[1]), "light");
    EXPECT_EQ(rawValue(allAppThemes[2]), "dark");
    EXPECT_EQ(rawValue(allSettingsTabs[0]), "general");
    EXPECT_EQ(rawValue(allSettingsTabs[1]), "about");
    // A title that still begins with the key prefix would be a text key shown in place of its
    // text.
    for (AppTheme theme : allAppThemes)
        EXPECT_FALSE(title(theme).startsWith("vantaloop."));
    for (SettingsTab tab : allSettingsTabs)
        EXPECT_FALSE(title(tab).startsWith("vantaloop."));
    QStringList names;
    // The star marks the default icon, so one comparison checks the names, their order and that
    // the first alone is the default.
    for (const AppIcon& icon : AppIcon::allIcons())
        names << icon.assetName + (icon.isDefault ? "*" : "");
    EXPECT_EQ(names,
              (QStringList{"AppIcon*", "AppIcon-Black", "AppIcon-Dev", "AppIcon-Summer", "AppIcon-Tech"}));
}

// Every icon the app offers, and the tray image, is a drawable resource.
TEST(AppIcons, EveryImageRendersSomething) {
    QStringList paths;
    for (const AppIcon& icon : AppIcon::allIcons())
        paths << icon.resourcePath();
    paths << ":/Icons/StatusBarIcon.svg";
    for (const QString& path : paths) {
        QSvgRenderer renderer(path);
        ASSERT_TRUE(renderer.isValid()) << path.toStdString();
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; without this fill, leftover memory could be counted
        // as drawing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        int opaque = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                opaque += qAlpha(image.pixel(x, y)) > 0;
        // Counts pixels with any alpha at all, not just fully opaque ones. 64 * 64 / 20 is 204 in
        // integers, so an image needs at least 205 touched pixels, about a twentieth of the area.
        EXPECT_GT(opaque, 64 * 64 / 20) << path.toStdString();
    }
}

TEST(IconManager, AppliesTheChosenIconAndReportsAMissingOne) {
    test::ScopedSettings settings;
    // QIcon has no equality operator, so icons are compared by the pixels they render at 32 by 32.
    auto render = [] { return QApplication::windowIcon().pixmap(32, 32).toImage(); };
    settings.store().setValue("appIcon", QStringLiteral("AppIcon-Black"));
    IconManager::applyAppIcon();
    const QImage black = render();
    EXPECT_EQ(black, QIcon(":/Icons/AppIcon-Black.svg").pixmap(32, 32).toImage());

    settings.store().remove("appIcon");
    IconManager::applyAppIcon();
    EXPECT_EQ(render(), appIconImage().pixmap(32, 32).toImage());
    // Shows that the icon really changed; the check above would also hold if both icons drew the
    // same pixels.
    EXPECT_NE(render(), black);
}

TEST(ImageHelpers, ResizedKeepsTheSameImageOrStretchesToTheExactSize) {
    QImage source(40, 20, QImage::Format_ARGB32);
    source.fill(Qt::red);
    // An equal cache key means that the result shares the source's pixel data, so no scaling or
    // copying took place.
    EXPECT_EQ(resized(source, 40, 20).cacheKey(), source.cacheKey());
    const QImage square = resized(source, 18, 18);
    EXPECT_EQ(square.size(), QSize(18, 18));
    // Keeping the proportions would turn 40 by 20 into 18 by 9 and leave bands above and below, so
    // opposite corners in red prove the stretch.
    EXPECT_EQ(square.pixelColor(0, 0), QColor(Qt::red)); // stretched, not letterboxed
    EXPECT_EQ(square.pixelColor(17, 17), QColor(Qt::red));
}

TEST(ThemeManager, AppliesOurPalettesAndKeepsDesktopWidgetsOnTheDesktopLook) {
    test::ScopedSettings settings;
    // Has to exist before the theme is set below, since it applies the theme in answer to the
    // notification.
    ThemeManager manager;
    QWidget tray;
    tray.setProperty(ThemeManager::followsDesktopProperty, true);
    tray.show();

    AppSettings::setAppTheme(AppTheme::dark); // the observer applies it
    EXPECT_TRUE(manager.isDarkApplied());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), darkPalette().color(QPalette::Window));
    // The marked widget keeps the desktop's colours although the application palette has just
    // turned dark.
    EXPECT_EQ(tray.palette().color(QPalette::Window), manager.desktopPalette().color(QPalette::Window));

    AppSettings::setAppTheme(AppTheme::light);
    EXPECT_FALSE(manager.isDarkApplied());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), lightPalette().color(QPalette::Window));
    EXPECT_TRUE(SystemColorScheme::isDarkPalette(darkPalette()));
    EXPECT_FALSE(SystemColorScheme::isDarkPalette(lightPalette()));
}

TEST(SystemColorScheme, ReadsGtkPreferences) {
    EXPECT_TRUE(SystemColorScheme::isDarkThemeName("Adwaita:dark"));
    EXPECT_TRUE(SystemColorScheme::isDarkThemeName("Yaru-dark"));
    EXPECT_FALSE(SystemColorScheme::isDarkThemeName("Adwaita"));
    // The word has to stand at the end after a separator: a name that merely contains "Dark" is
    // not dark.
    EXPECT_FALSE(SystemColorScheme::isDarkThemeName("Darkish-Light"));

    QTemporaryDir dir;
    // Opening with WriteOnly truncates the file, so each text replaces the last. The file is
    // closed when the lambda returns, which puts the text on disk before the reader opens it.
    auto write = [&](const QByteArray& text) {
        QFile f(dir.filePath("settings.ini"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    EXPECT_EQ(
        SystemColorScheme::darkFromGtkSettings(write("[Settings]\ngtk-application-prefer-dark-theme=1\n")),
        true);
    EXPECT_EQ(SystemColorScheme::darkFromGtkSettings(write("[Settings]\ngtk-theme-name=Arc-Dark\n")), true);
    EXPECT_EQ(SystemColorScheme::darkFromGtkSettings(write("[Settings]\ngtk-theme-name=Arc\n")), false);
    // No answer is distinct from light: a file without a theme key, or no file at all, gives
    // nullopt, while a theme name that is not dark gives false.
    EXPECT_EQ(SystemColorScheme::darkFromGtkSettings(write("[Settings]\ngtk-font-name=Sans 10\n")),
              std::nullopt);
    EXPECT_EQ(SystemColorScheme::darkFromGtkSettings(dir.filePath("absent.ini")), std::nullopt);
}

} // namespace

namespace {

TEST(ThemeManager, SystemThemeFollowsTheDesktopPreference) {
    test::ScopedSettings settings;
    // A value inherited from the environment could decide the result in place of the file written
    // below.
    qunsetenv("GTK_THEME");
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString gtk3 = config + "/gtk-3.0/settings.ini";
    QDir().mkpath(config + "/gtk-3.0");
    {
        // The enclosing block closes the file, and so flushes it, before the manager is built and
        // reads it.
        QFile f(gtk3);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Settings]\ngtk-application-prefer-dark-theme=1\n");
    }
    ThemeManager manager;
    // The later steps need a light desktop palette; with a dark one, removing the file would prove
    // nothing.
    ASSERT_FALSE(SystemColorScheme::isDarkPalette(manager.desktopPalette()));
    AppSettings::setAppTheme(AppTheme::system);
    EXPECT_TRUE(manager.isDarkApplied());

    QFile::remove(gtk3); // nothing to read: the platform's own (light) palette decides
    // Changing the file or the variable goes through no setting, so the test asks for a new
    // reading itself.
    manager.applyTheme();
    EXPECT_FALSE(manager.isDarkApplied());

    qputenv("GTK_THEME", "Adwaita:dark");
    manager.applyTheme();
    EXPECT_TRUE(manager.isDarkApplied());
    qunsetenv("GTK_THEME");
    manager.applyTheme();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), lightPalette().color(QPalette::Window));
}

// A desktop settings service played in-process.
class FakePreference final : public ColorSchemePreference {
public:
    Scheme scheme() const override { return scheme_; }
    // Stores the scheme before the signal, because a listener reads scheme() while it handles the
    // change. The signal goes out even when the value stays the same.
    void set(Scheme scheme) {
        scheme_ = scheme;
        emit changed();
    }

private:
    // Unknown stands for a service that gives no preference, which leaves the decision to the GTK
    // reading.
    Scheme scheme_ = Scheme::unknown;
};

// The service's preference wins over GTK's settings and is followed live; without one (or
// with no preference given) the GTK reading decides, and a fixed theme ignores it.
TEST(ThemeManager, SystemThemeFollowsTheSettingsServiceLive) {
    test::ScopedSettings settings;
    qputenv("GTK_THEME", "Adwaita:dark");
    auto preference = std::make_shared<FakePreference>();
    // Installed before the manager is built, so that the manager finds this source from the start.
    ColorSchemePreference::setShared(preference);
    ThemeManager manager;
    AppSettings::setAppTheme(AppTheme::system);
    EXPECT_TRUE(manager.isDarkApplied()) << "no preference given: GTK says dark";

    // GTK_THEME still says dark here, so a light result can only come from the service.
    preference->set(ColorSchemePreference::Scheme::light);
    EXPECT_FALSE(manager.isDarkApplied());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), lightPalette().color(QPalette::Window));
    preference->set(ColorSchemePreference::Scheme::dark);
    EXPECT_TRUE(manager.isDarkApplied());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), darkPalette().color(QPalette::Window));

    AppSettings::setAppTheme(AppTheme::light);
    preference->set(ColorSchemePreference::Scheme::light);
    // Ends on dark, the opposite of the chosen light theme, so a manager that still followed the
    // service would fail the check below.
    preference->set(ColorSchemePreference::Scheme::dark);
    EXPECT_FALSE(manager.isDarkApplied()) << "a chosen theme stays";

    // Drops the shared reference first and the test's own next, so the fake can be destroyed while
    // the manager lives on. The system theme then falls back to GTK_THEME, which is still dark.
    ColorSchemePreference::setShared(nullptr);
    preference.reset(); // a source that goes away leaves nothing dangling
    AppSettings::setAppTheme(AppTheme::system);
    EXPECT_TRUE(manager.isDarkApplied());
    qunsetenv("GTK_THEME");
    // The manager is still alive and applies this, which leaves a light application palette for
    // later tests.
    AppSettings::setAppTheme(AppTheme::light);
}

} // namespace
