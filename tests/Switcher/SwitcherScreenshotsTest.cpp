// Draws the switcher panel at its three sizes and its settings page, light and dark, into
// <build>/screenshots.
#include "Switcher/SwitcherManager.h"
#include "Switcher/SwitcherSettingWin.h"
#include "Switcher/SwitcherView.h"
#include "support/AppTestSupport.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

using namespace vl;

TEST(SwitcherScreenshots, PanelAtEachSizeAndTheSettingsPage) {
    test::ScopedSettings settings;
    auto& manager = SwitcherManager::shared();
    manager.setLoader([](bool, SwitcherManager::Deliver deliver) {
        std::vector<SwitcherWindowInfo> items;
        const char* apps[] = {"Terminal", "Files", "Text Editor", "Web Browser",  "Mail",
                              "Calendar", "Music", "Terminal",    "Image Viewer", "Calculator"};
        for (int i = 0; i < 10; ++i) {
            SwitcherWindowInfo item;
            item.id = std::uint32_t(i + 1);
            item.ownerName = apps[i];
            item.name =
                i % 4 == 3 ? QString() : QString("Document %1 — a long window title that is cut").arg(i + 1);
            item.isMinimized = i == 2;
            item.isTimeout = i == 5;
            items.push_back(item);
        }
        deliver(items);
    });
    manager.setPanel({[] { return false; }, [](bool, std::optional<QPointF>, std::optional<QString>) {},
                      [](std::function<void()> done) {
                          if (done) done();
                      },
                      [] { return std::nullopt; }});
    manager.open(SwitcherManager::shortcutOpening());
    for (const char* size : {"small", "medium", "large"}) {
        settings.store().setValue("switcherSize", size);
        EXPECT_TRUE(test::saveScreenshots(QString("switcher-panel-") + size,
                                          [&] { return std::make_unique<SwitcherView>(manager); }));
    }
    EXPECT_TRUE(test::saveScreenshots("switcher-settings", [] {
        std::unique_ptr<QWidget> page(SwitcherSettingWin::makePage(nullptr));
        page->adjustSize();
        return page;
    }));
    settings.store().setValue("switcher", false);
    EXPECT_TRUE(test::saveScreenshots("switcher-settings-off", [] {
        std::unique_ptr<QWidget> page(SwitcherSettingWin::makePage(nullptr));
        page->adjustSize();
        return page;
    }));
    manager.setLoader({});
    manager.setPanel({});
}
