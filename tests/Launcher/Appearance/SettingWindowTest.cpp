/*
 * Covers the life of the shared settings window and what its page writes to the store. Showing,
 * minimising, hiding and closing go through LauncherSettingWin, while the switch, tab and colour
 * tests build a page or a model directly from the fixture's hooks. The fixture records launcher
 * calls in launcherCalls and notifications in posted, so the tests can check the order of effects
 * as well as their result.
 */
#include "AppearanceFixture.h"
#include "Components/DisabledOverlay.h"
#include "Components/SegmentedControl.h"
#include "Components/SwitchToggle.h"
#include "Launcher/Appearance/LauncherBackgoundSeciton.h"
#include "Launcher/Appearance/LauncherLinkSection.h"
#include "Launcher/Appearance/LauncherSettingView.h"
#include "Launcher/Appearance/LauncherSettingWin.h"
#include "support/Wait.h"

#include <QApplication>

using namespace vl;
using vl::test::AppearanceFixture;
using vl::test::waitUntil;

namespace {

class SettingWindow : public AppearanceFixture {
protected:
    void SetUp() override {
        AppearanceFixture::SetUp();
        setUpLauncher();
        LauncherSettingWin::shared().setHooks(hooks());
    }
    void TearDown() override {
        // The window is shared between tests, so it is closed and pending events are run while the
        // fixture behind its hooks still exists.
        LauncherSettingWin::shared().close();
        QApplication::processEvents();
        AppearanceFixture::TearDown();
    }
};

} // namespace

TEST_F(SettingWindow, ShowingAgainReusesTheOneWindowEvenMinimisedOrHidden) {
    auto& holder = LauncherSettingWin::shared();
    holder.show();
    QWidget* first = holder.window();
    ASSERT_NE(first, nullptr);
    LauncherSettingView* page = holder.page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(launcherCalls, QStringList{"show"}) << "the page shows the launcher when it comes on screen";

    posted.clear();
    holder.show();
    EXPECT_EQ(holder.window(), first);
    EXPECT_EQ(holder.page(), page);
    EXPECT_EQ(posted, QStringList{"FunctionExecuted"}) << "it still posts, first";

    first->showMinimized();
    QApplication::processEvents();
    holder.show();
    EXPECT_EQ(holder.window(), first);
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(first->isVisible());

    // A hidden window still belongs to the holder, so showing it again must not build another
    // page.
    first->hide();
    holder.show();
    EXPECT_EQ(holder.window(), first);
    EXPECT_EQ(holder.page(), page) << "never a second page writing the same keys";
    EXPECT_TRUE(first->isVisible());
}

// The launcher is hidden within close() itself, whereas the window pointer becomes null later and
// has to be waited for.
TEST_F(SettingWindow, ClosingHidesTheLauncherAndForgetsTheWindow) {
    auto& holder = LauncherSettingWin::shared();
    holder.show();
    ASSERT_TRUE(launcherShown);
    holder.close();
    EXPECT_FALSE(launcherShown);
    EXPECT_EQ(launcherCalls.last(), "hide");
    EXPECT_TRUE(waitUntil([&] { return holder.window() == nullptr; }));
}

TEST_F(SettingWindow, TheSwitchHidesOrShowsTheLauncherBeforeTellingTheFeature) {
    LauncherSettingView page(hooks());
    // The page is never put on screen here, so nothing has shown the launcher and the flag is set
    // by hand.
    launcherShown = true;
    posted.clear();
    page.enableSwitch()->click();
    EXPECT_EQ(store().value("launcher"), false);
    // The hide is recorded in the same list as the notifications, which proves that the launcher
    // was hidden before the change was announced.
    EXPECT_EQ(posted, (QStringList{"(hide)", "LauncherConfigChanged"}));
    EXPECT_FALSE(page.sections()->isEnabled());
    // Asks isHidden() because isVisible() is false for any child of a page that is not on screen.
    EXPECT_FALSE(page.overlay()->isHidden());

    posted.clear();
    page.enableSwitch()->click();
    EXPECT_EQ(store().value("launcher"), true);
    EXPECT_EQ(launcherCalls.last(), "show");
    EXPECT_EQ(posted, QStringList{"LauncherConfigChanged"});
    EXPECT_TRUE(page.sections()->isEnabled());
    EXPECT_TRUE(page.overlay()->isHidden());
}

TEST_F(SettingWindow, TheTabsHoldTheirSections) {
    LauncherSettingView page(hooks());
    EXPECT_NE(page.tabs()->pane()->findChild<LauncherBackgoundSeciton*>(), nullptr);
    // Selecting a tab changes what the pane holds, so the pane is searched again afterwards.
    page.tabs()->setSelectedTab("content");
    EXPECT_NE(page.tabs()->pane()->findChild<LauncherLinkSection*>(), nullptr);
}

// Three of the automatic flags are turned off and the link text's stays on. A white background
// must therefore store black link text and leave the panel text alone, with one notification for
// both changed keys.
TEST_F(SettingWindow, ANewBackgroundColourStoresTheFollowingColoursAndPostsOnce) {
    store().setValue("launcherAutoLinkBackgroundColor", false);
    store().setValue("launcherAutoPanelTextColor", false);
    store().setValue("launcherAutoPanelBackgroundColor", false);
    LauncherSettingModel model(hooks());
    const QString panelText = store().value("launcherPanelTextColor").toString();
    posted.clear();
    model.saveColor(Qt::white);
    EXPECT_EQ(store().value("launcherBackgroundColor"), "1.000000,1.000000,1.000000");
    EXPECT_EQ(store().value("launcherLinkTextColor"), "0.000000,0.000000,0.000000");
    EXPECT_EQ(store().value("launcherPanelTextColor"), panelText);
    EXPECT_EQ(posted, QStringList{"LauncherThemeChanged"});

    posted.clear();
    model.saveColor(Qt::white);
    // The default opacity is 0.25, so 0.2505 differs by 0.0005 and counts as unchanged. The 0.5
    // that follows is a real change and is stored as 10.5.
    model.saveBackgroundColorOpacity(0.2505);
    EXPECT_TRUE(posted.isEmpty()) << "the same colour, an opacity within 0.001";
    model.saveBackgroundColorOpacity(0.5);
    EXPECT_DOUBLE_EQ(store().value("launcherBackgroundColorOpacity").toDouble(), 10.5);
    EXPECT_EQ(posted, QStringList{"LauncherThemeChanged"});
}
