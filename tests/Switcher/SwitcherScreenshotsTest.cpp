// Draws the switcher panel at its three sizes (over a stand-in desktop, in the launcher's default
// theme) and its settings page, light and dark, into <build>/screenshots.
#include "Base/NotificationCenter.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Switcher/SwitcherManager.h"
#include "Switcher/SwitcherSettingWin.h"
#include "Switcher/SwitcherView.h"
#include "support/AppTestSupport.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

using namespace vl;

namespace {

// The panel is translucent: it is drawn over a stand-in for the desktop behind it.
class Desktop final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient wallpaper(0, 0, width(), height());
        wallpaper.setColorAt(0, QColor(52, 92, 140));
        wallpaper.setColorAt(1, QColor(190, 120, 90));
        painter.fillRect(rect(), wallpaper);
    }
};

std::unique_ptr<QWidget> onDesktop(QWidget* panel) {
    auto desktop = std::make_unique<Desktop>();
    auto* layout = new QVBoxLayout(desktop.get());
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(panel);
    return desktop;
}

} // namespace

TEST(SwitcherScreenshots, PanelAtEachSizeAndTheSettingsPage) {
    test::ScopedSettings settings;
    // The launcher's defaults, as the app writes them before the switcher starts.
    registerLauncherDefaults(settings.store());
    NotificationCenter::shared().post("LauncherThemeChanged");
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
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(); // the theme's rebuild
    for (const char* size : {"small", "medium", "large"}) {
        settings.store().setValue("switcherSize", size);
        EXPECT_TRUE(test::saveScreenshots(QString("switcher-panel-") + size,
                                          [&] { return onDesktop(new SwitcherView(manager)); }));
    }
    // On a small screen: four rows a column, two of the three columns on show, scrolled to the
    // selection in the last one (the arrow in the left margin says more lie that way).
    settings.store().setValue("switcherSize", "medium");
    EXPECT_TRUE(test::saveScreenshots("switcher-panel-scrolled", [&] {
        auto* view = new SwitcherView(manager);
        manager.setSelectedIndex(9);
        view->relayout(QSizeF(640, 300));
        EXPECT_EQ(view->firstColumn(), 1);
        return onDesktop(view);
    }));
    manager.setSelectedIndex(1);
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
