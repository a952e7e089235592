// The app's own tray icon beside a link's on the real tray host. A quick second right click on
// the link's icon, clicked by xdotool as its own program, opens the link, never the app's menu
// (the app's double-click catch took every tray icon's window for its own). A press on a link's
// icon is a press on one of our windows: the second press of a double click there leaves the
// browser window that the first one opened (the icon's window sits inside the tray's, so its
// own geometry is not where it is on the screen).
#include "App/Controller/StatusBarView.h"
#include "Base/SettingsStore.h"
#include "Browser/BrowserTestSupport.h"
#include "Browser/BrowserWindowController.h"
#include "Browser/LauncherBrowserWin.h"
#include "Launcher/Data/MenuBarLinkManager.h"
#include "support/Display.h"
#include "support/Wait.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

namespace vl {
namespace {

using test::waitUntil;

// Counts the double clicks Qt made of the clicks on a tray icon's window.
class DoubleClickCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick && watched->inherits("QSystemTrayIconSys")) ++count;
        return QObject::eventFilter(watched, event);
    }
    int count = 0;
};

// Embedded: the host has taken the icon in (until then it reports the top-left corner).
bool embedded(const QSystemTrayIcon* icon) {
    return icon && !icon->geometry().isEmpty() && icon->geometry().x() > 0;
}

// A web link's icon on the tray, its clicks recorded.
class TrayLinkIcons : public ::testing::Test {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); })) << "no tray host";
        link_.id = 7;
        link_.path = QStringLiteral("https://a.test");
        link_.linkType = LinkType::web;
        link_.showInMenuBar = true;
        links_.setLinkLookup([this](qint64 id) -> std::optional<LinkData> {
            if (id == link_.id) return link_;
            return std::nullopt;
        });
        links_.setOpener([this](const QString& path) { opened_ << path; });
        links_.updateMenuBarLinks({{link_.path, link_}});
        ASSERT_TRUE(waitUntil([&] { return links_.statusItems().count(7) == 1; }));
        icon_ = links_.statusItems().at(7);
        ASSERT_TRUE(waitUntil([&] { return embedded(icon_); })) << "the link's icon was not embedded";
    }

    LinkData link_;
    MenuBarLinkManager links_;
    QSystemTrayIcon* icon_ = nullptr;
    QStringList opened_;
};

TEST_F(TrayLinkIcons, AQuickSecondRightClickOnALinksIconOpensTheLinkNotTheAppsMenu) {
    StatusBarView view([] { return StatusMenuState{}; }, [](StatusMenuAction, qint64) {});
    ASSERT_NE(view.menu(), nullptr);
    QSystemTrayIcon* icon = icon_;
    QSystemTrayIcon* own = view.trayIcon();
    // Both in the tray, side by side (the host moves the link's icon when the app's arrives).
    ASSERT_TRUE(waitUntil([&] {
        return embedded(own) && embedded(icon) && !own->geometry().intersects(icon->geometry());
    })) << "the two icons are not side by side on the tray";

    DoubleClickCounter counter;
    qApp->installEventFilter(&counter);
    const QPoint at = test::desktopPixels(icon->geometry().center(), qApp->devicePixelRatio());
    ASSERT_TRUE(test::clickAt(at, 2, 3));
    const bool doubleClicked = waitUntil([&] { return counter.count == 1; });
    qApp->removeEventFilter(&counter);
    // A loaded machine may space the clicks past the double-click time: then there is nothing to judge.
    if (!doubleClicked) GTEST_SKIP() << "the two clicks did not make a double click";
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(opened_, QStringList{link_.path});
    EXPECT_FALSE(view.menu()->isVisible()) << "the app's menu opened on the link's icon";
    view.menu()->hide();
}

TEST_F(TrayLinkIcons, APressOnALinksIconLeavesTheBrowserWindowOpenAndOneElsewhereHidesIt) {
    QTemporaryDir dir;
    SettingsStore::useFile(dir.filePath("defaults.json"));
    test::FakeBrowserHooks fake;
    BrowserLink web;
    web.path = link_.path;
    web.title = QStringLiteral("A");
    browserHooks().link = [&](const QString& path) -> std::optional<BrowserLink> {
        if (path == web.path) return web;
        return std::nullopt;
    };
    // The window fits into the left part of the screen; the right edge stays free for a press.
    const QRectF screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRectF left(screen.topLeft(), QSizeF(screen.width() * 0.6, screen.height()));
    browserHooks().visibleFrames = [left] { return std::vector<QRectF>{left}; };
    browserHooks().mainVisibleFrame = [left]() -> std::optional<QRectF> { return left; };
    auto registry = std::make_unique<LauncherBrowserWin>();
    registry->toggleBrowser(web.path, QStringLiteral("A"), false);
    BrowserWindowController* controller = registry->controller(web.path);
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(waitUntil([&] { return controller->hasEventMonitors() && !controller->isHidden(); }));

    // Presses come in the desktop's pixels.
    const qreal ratio = qApp->devicePixelRatio();
    controller->handleGlobalPress(test::desktopPixels(icon_->geometry().center(), ratio));
    EXPECT_FALSE(controller->isHidden()) << "a press on the link's tray icon hid its window";
    // Away from the window and the tray, by the screen's right edge: hidden.
    const QPoint away(int(screen.right()) - 5, int(screen.center().y()));
    ASSERT_FALSE(controller->window()->frameGeometry().contains(away));
    controller->handleGlobalPress(test::desktopPixels(away, ratio));
    EXPECT_TRUE(controller->isHidden());
    registry.reset();
    QCoreApplication::processEvents();
    SettingsStore::useFile({});
}

} // namespace
} // namespace vl
