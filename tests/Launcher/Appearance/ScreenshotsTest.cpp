/*
 * Saves screenshots of the launcher settings page on both tabs, and once more with the launcher
 * switched off. Pages come from a factory, so a fresh one can be built on demand.
 */
#include "support/Screenshots.h"
#include "AppearanceFixture.h"
#include "Components/SegmentedControl.h"
#include "Launcher/Appearance/LauncherSettingView.h"

#include <QCoreApplication>

using namespace vl;
using vl::test::AppearanceFixture;

namespace {

class SettingScreenshots : public AppearanceFixture {
protected:
    // The tab is captured by value because the returned function runs after this call has ended.
    std::function<std::unique_ptr<QWidget>()> page(const QString& tab) {
        return [this, tab]() -> std::unique_ptr<QWidget> {
            auto view = std::make_unique<LauncherSettingView>(hooks());
            view->tabs()->setSelectedTab(tab);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the other tab's pane
            view->resize(view->sizeHint());
            return view;
        };
    }
};

} // namespace

TEST_F(SettingScreenshots, EachTabInLightAndDark) {
    setUpLauncher();
    EXPECT_TRUE(test::saveScreenshots("launcher-settings-general", page("general")));
    EXPECT_TRUE(test::saveScreenshots("launcher-settings-content", page("content")));
    // A page reads the switch from the store, so this has to come before the page is built.
    store().setValue("launcher", false);
    EXPECT_TRUE(test::saveScreenshots("launcher-settings-off", page("general")));
}
