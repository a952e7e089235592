/*
 * Drives the settings window and its General and About pages through their real widgets and checks
 * what ends up on screen, in the settings store and in the notifications. Some tests open the
 * shared AppSettingWin, others build a page alone. Much depends on whether an update site is
 * known: test::ScopedMakerAddresses sets one for a scope, and it has to be in place before the
 * page or window is built. The fixture records posts and update checks and closes the shared
 * window after each test.
 */
#include "Base/AppIdentity.h"
#include "Settings/AppSettingWin.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Components/SwitchToggle.h"
#include "Platform/AppServices.h"
#include "Services/AppPrompts.h"
#include "Services/AppSettings.h"
#include "Services/LanguageManager.h"
#include "Settings/AboutPage.h"
#include "Settings/AppSettingView.h"
#include "Settings/GeneralPage.h"
#include "Settings/SettingRow.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPushButton>

using namespace vl;

namespace {

struct AppSettingsFixture : ::testing::Test {
    test::ScopedSettings settings;
    // Both observers write here in the order of arrival: the source of a FunctionExecuted post, or
    // the plain name AppThemeChanged.
    QStringList posted;
    // Declared after the list it fills. Members are destroyed in reverse order, so the
    // observations go before the list does.
    Observation functionExecuted = NotificationCenter::shared().observe(
        "FunctionExecuted", [this](const QVariantMap& info) { posted << info.value("source").toString(); });
    Observation themeChanged = NotificationCenter::shared().observe(
        "AppThemeChanged", [this](const QVariantMap&) { posted << "AppThemeChanged"; });
    int checks = 0;

    void SetUp() override {
        // The callback captures this fixture, and the window holder it is given to is shared by
        // all tests here; each SetUp() replaces the one before.
        AppSettingWin::shared().setCheckForUpdates([this] { ++checks; });
    }
    void TearDown() override {
        // The holder outlives the fixture, so a window left open would be found visible by the
        // next test, and show() would then keep its old tab.
        if (QWidget* window = AppSettingWin::shared().window()) window->close();
        QApplication::processEvents();
    }
    // Asked anew on each use, because closing the window and showing it again brings a new view; a
    // kept pointer would dangle.
    AppSettingView* view() { return AppSettingWin::shared().view(); }
};

// While the window is visible, show(about) leaves the tab on General but still posts, hence two
// "AppSetting" entries. After close() the holder is empty at once, and the next show() opens on
// the tab it is given.
TEST_F(AppSettingsFixture, ShowPostsEveryTimeAndKeepsTheTabOfAVisibleWindow) {
    AppSettingWin::shared().show();
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->selectedTab(), SettingsTab::general);
    EXPECT_TRUE(qobject_cast<GeneralPage*>(view()->page()));
    AppSettingWin::shared().show(SettingsTab::about);
    EXPECT_EQ(view()->selectedTab(), SettingsTab::general);
    EXPECT_EQ(posted, (QStringList{"AppSetting", "AppSetting"}));

    AppSettingWin::shared().window()->close();
    EXPECT_EQ(AppSettingWin::shared().window(), nullptr);
    AppSettingWin::shared().show(SettingsTab::about);
    EXPECT_EQ(view()->selectedTab(), SettingsTab::about);
    EXPECT_TRUE(qobject_cast<AboutPage*>(view()->page()));
}

// The footer card checks for updates only on a build with an update site; without one it
// names the app and takes no click (a press on it reaches no check).
TEST_F(AppSettingsFixture, SidebarTabsSwitchPagesAndTheFooterCardChecksOnlyWithAnUpdateSite) {
    for (const QString& address : {QString("https://example.test"), QString()}) {
        test::ScopedMakerAddresses site(address);
        const bool canCheck = !address.isEmpty();
        // Reset for each round, as the expected numbers below count from the opening of this
        // round's window.
        checks = 0;
        AppSettingWin::shared().show();
        qobject_cast<QAbstractButton*>(view()->tabRow(SettingsTab::about))->click();
        EXPECT_EQ(view()->selectedTab(), SettingsTab::about);
        QWidget* footer = view()->footerCard();
        // click() calls the button directly and does not pass through mouse delivery, so
        // WA_TransparentForMouseEvents cannot stop it. Zero checks therefore shows that the card
        // itself does nothing without a site.
        qobject_cast<QAbstractButton*>(footer)->click();
        EXPECT_EQ(checks, canCheck ? 1 : 0);
        EXPECT_EQ(footer->testAttribute(Qt::WA_TransparentForMouseEvents), !canCheck);
        EXPECT_EQ(footer->cursor().shape(), canCheck ? Qt::PointingHandCursor : Qt::ArrowCursor);
        auto* about = qobject_cast<AboutPage*>(view()->page());
        ASSERT_TRUE(about);
        if (canCheck) {
            about->checkNowButton()->click();
            // Two in all: one from the footer card above and one from this button.
            EXPECT_EQ(checks, 2);
        }
        // Closed inside the loop, so the next round builds its window under its own site setting
        // instead of getting this one back.
        AppSettingWin::shared().window()->close();
        QApplication::processEvents();
    }
}

TEST_F(AppSettingsFixture, ThemeMenuStoresTheChoiceAndFollowsChangesMadeElsewhere) {
    GeneralPage page;
    EXPECT_EQ(page.theme(), AppTheme::system);
    EXPECT_EQ(page.themeMenu()->text(), title(AppTheme::system));
    page.themeMenu()->menu()->actions().at(1)->trigger(); // light
    EXPECT_EQ(settings.store().stringOr(AppSettings::themeKey, {}), "light");
    // One choice makes exactly one post; the page following its own change must not store and
    // announce it again.
    EXPECT_EQ(posted.count("AppThemeChanged"), 1);
    // Changed behind the page's back, as another part of the app would do it; the menu's text has
    // to follow without being touched.
    AppSettings::setAppTheme(AppTheme::dark);
    EXPECT_EQ(page.themeMenu()->text(), title(AppTheme::dark));
}

// The tests' build has no update site: the daily check has nothing to ask, and the row says so.
TEST_F(AppSettingsFixture, WithoutAnUpdateSiteTheDailyCheckRowSaysWhy) {
    ASSERT_FALSE(AppSettings::hasUpdateSite());
    // Stored as on, so the unchecked switch below can only come from the missing site and not from
    // the setting.
    settings.store().setValue(AppSettings::autoCheckUpdateKey, true);
    GeneralPage page;
    EXPECT_FALSE(page.autoCheckUpdateSwitch()->isEnabled());
    EXPECT_FALSE(page.autoCheckUpdateSwitch()->isChecked());
    EXPECT_EQ(page.autoCheckUpdateRow()->subtitle(),
              localized("vantaloop.appsettings.general.auto_check_update.no_site"));
}

// Without an update site About's update row says in one line that this build cannot check and
// offers no button; with one, "Check Now" checks.
TEST_F(AppSettingsFixture, AboutOffersCheckNowOnlyWithAnUpdateSite) {
    for (const QString& address : {QString(), QString("https://example.test")}) {
        test::ScopedMakerAddresses site(address);
        // The page takes its own check callback here, so no window is involved.
        AboutPage page([this] { ++checks; });
        const bool canCheck = !address.isEmpty();
        QStringList buttons;
        // Searches the whole page and not just the accessor, so a stray "Check Now" button would
        // be noticed even if checkNowButton() returned null.
        for (auto* button : page.findChildren<QAbstractButton*>())
            buttons << button->text();
        EXPECT_EQ(buttons.contains(localized("vantaloop.about.check_update.now")), canCheck)
            << buttons.join(", ").toStdString();
        // Must stop the test on a mismatch, since the pointer is used a few lines below.
        ASSERT_EQ(page.checkNowButton() != nullptr, canCheck);
        QStringList subtitles;
        for (auto* row : page.findChildren<SettingRow*>())
            subtitles << row->subtitle();
        EXPECT_EQ(subtitles.contains(localized("vantaloop.update.error.not_configured")), !canCheck);
        if (canCheck) {
            page.checkNowButton()->click();
            // Only the second round has a button to press, so the count needs no reset between
            // rounds.
            EXPECT_EQ(checks, 1);
        }
    }
}

TEST_F(AppSettingsFixture, SwitchesWriteTheirSettings) {
    // Needed for the switch to work at all: without a site it is disabled and a click would change
    // nothing.
    test::ScopedMakerAddresses site("https://example.test");
    settings.store().setValue(AppSettings::autoCheckUpdateKey, true);
    GeneralPage page;
    EXPECT_EQ(page.autoCheckUpdateRow()->subtitle(),
              localized("vantaloop.appsettings.general.auto_check_update.subtitle"));
    EXPECT_TRUE(page.autoCheckUpdateSwitch()->isChecked());
    page.autoCheckUpdateSwitch()->click();
    EXPECT_FALSE(AppSettings::appAutoCheckUpdate());
    // Switching off writes an explicit false. The raw value is read as well, so a removed key that
    // falls back to a default would not pass.
    EXPECT_EQ(settings.store().value(AppSettings::autoCheckUpdateKey), QVariant(false));
}

TEST_F(AppSettingsFixture, ChoosingALanguageAsksAboutTheRestartEvenWhenItIsTheCurrentOne) {
    QStringList questions;
    AppPrompts::setCancelAlertPresenter([&](const CancelAlertRequest& r) { questions << r.message; });
    GeneralPage page;
    const QString current = LanguageManager::shared().currentLanguage();
    page.selectLanguage(current);
    // The question may come through the event queue, so the loop gets a few turns before the
    // questions are counted.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(questions.size(), 1);
    // Being asked changes nothing by itself: the language stays as it was while the question is
    // open.
    EXPECT_EQ(LanguageManager::shared().currentLanguage(), current);
    // The presenter refers to the local list, so it has to be removed before the test returns.
    AppPrompts::resetPresenters();
}

// A build without the maker's site and address (as the tests' build is) shows no link rows
// it could not open; each row appears once its address is known.
TEST_F(AppSettingsFixture, AboutLinksWithoutAnAddressAreHidden) {
    // The rest only makes sense in a build without a site of its own, so the test stops here if
    // there is one.
    ASSERT_TRUE(AppIdentity::makerSite().isEmpty());
    {
        AboutPage page({});
        for (MakerLink link : {MakerLink::website, MakerLink::feedback, MakerLink::terms, MakerLink::privacy})
            EXPECT_EQ(page.linkRow(link), nullptr);
    }
    test::ScopedMakerAddresses site("https://example.test");
    AboutPage page({});
    ASSERT_NE(page.linkRow(MakerLink::website), nullptr);
    EXPECT_TRUE(page.linkRow(MakerLink::website)->isEnabled());
    EXPECT_NE(page.linkRow(MakerLink::privacy), nullptr);
    // Feedback depends on its own address and not on the site, so knowing the site alone does not
    // bring up this row.
    EXPECT_EQ(page.linkRow(MakerLink::feedback), nullptr);
}

// Only the build names the maker's addresses: values an earlier version kept in the settings
// file under these keys no longer turn on updates, sharing or the About rows.
TEST_F(AppSettingsFixture, StoredMakerAddressesAreIgnored) {
    settings.store().setValue("appMakerSite", "https://stored.example");
    settings.store().setValue("appFeedbackAddress", "someone@stored.example");
    // Compared with the build's own values instead of fixed text: what was just stored must not
    // show through.
    EXPECT_EQ(AppSettings::makerSite(), AppIdentity::makerSite());
    EXPECT_EQ(AppSettings::feedbackAddress(), AppIdentity::feedbackAddress());
    EXPECT_FALSE(AppSettings::hasUpdateSite());
    AboutPage page({});
    EXPECT_EQ(page.linkRow(MakerLink::website), nullptr);
    EXPECT_EQ(page.linkRow(MakerLink::feedback), nullptr);
}

} // namespace
