/*
 * Minimises the shared settings window through the desktop and checks that showing it again brings
 * back the same window and page objects. What the desktop does arrives asynchronously, so the test
 * polls for it with waitUntil and compares pointers after the window has settled.
 */
#include "Launcher/Appearance/AppearanceFixture.h"
#include "Launcher/Appearance/LauncherSettingView.h"
#include "Launcher/Appearance/LauncherSettingWin.h"
#include "support/Display.h"
#include "support/Wait.h"

#include <QWindow>

using namespace vl;
using vl::test::AppearanceFixture;
using vl::test::waitUntil;

namespace {

class SettingWindowDesktop : public AppearanceFixture {
protected:
    void SetUp() override {
        AppearanceFixture::SetUp();
        setUpLauncher();
        LauncherSettingWin::shared().setHooks(hooks());
    }
    void TearDown() override {
        // The holder is shared by the whole process, and its window goes away some time after
        // close(), so the wait keeps the page from outliving the fixture its hooks come from.
        LauncherSettingWin::shared().close();
        waitUntil([] { return LauncherSettingWin::shared().window() == nullptr; });
        AppearanceFixture::TearDown();
    }
};

} // namespace

// With a real window manager: the window minimised by the desktop comes back as the same window.
TEST_F(SettingWindowDesktop, AMinimisedWindowIsRestoredNotBuiltAgain) {
    VL_REQUIRE_DISPLAY();
    auto& holder = LauncherSettingWin::shared();
    holder.show();
    QWidget* window = holder.window();
    ASSERT_NE(window, nullptr);
    LauncherSettingView* page = holder.page();
    // Visibility is tested first because windowHandle() is null until the native window exists.
    ASSERT_TRUE(waitUntil([&] { return window->isVisible() && window->windowHandle()->isExposed(); }));
    EXPECT_GE(window->width(), LauncherSettingView::pageWidth);

    window->showMinimized();
    ASSERT_TRUE(waitUntil([&] { return window->isMinimized(); }));
    holder.show();
    EXPECT_TRUE(waitUntil([&] { return !window->isMinimized() && window->windowHandle()->isExposed(); }));
    EXPECT_EQ(holder.window(), window);
    EXPECT_EQ(holder.page(), page);

    holder.close();
    EXPECT_TRUE(waitUntil([&] { return holder.window() == nullptr; }));
    EXPECT_EQ(launcherCalls.last(), "hide");
}
