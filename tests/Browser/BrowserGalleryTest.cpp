// Pictures of the browser's windows for the gallery, light and dark: the window with its
// toolbar (a page without an engine in place of the web page), the window while the engine
// starts, the more menu and the proxy sheet.
#include "Base/SettingsStore.h"
#include "Browser/BrowserMoreMenu.h"
#include "Browser/LauncherBrowserView.h"
#include "Browser/ProxyPasswordStore.h"
#include "Browser/ProxySettings.h"
#include "Browser/ProxySettingsView.h"
#include "BrowserTestSupport.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace vl;

namespace {

std::unique_ptr<LauncherBrowserView> makeView(bool pinned) {
    LauncherBrowserView::Setup setup;
    setup.urlString = QStringLiteral("https://example.test/");
    setup.title = QStringLiteral("Example");
    setup.initialKeepAlive = true;
    setup.initialIsPinned = pinned;
    auto view = std::make_unique<LauncherBrowserView>(setup, LauncherBrowserView::Callbacks{});
    view->resize(900, 560);
    return view;
}

} // namespace

TEST(BrowserGallery, WindowMoreMenuAndProxySheet) {
    test::FakeBrowserHooks fake;
    EXPECT_TRUE(test::saveScreenshots("browser-window", [] { return makeView(true); }));
    EXPECT_TRUE(test::saveScreenshots("browser-window-narrow", [] {
        auto view = makeView(false);
        view->resize(480, 400); // below 500 points: no title
        return view;
    }));

    // The engine not up yet: the loading state in place of the page.
    browserHooks().engineStarted = [] { return false; };
    EXPECT_TRUE(test::saveScreenshots("browser-window-loading", [] {
        auto view = makeView(false);
        EXPECT_NE(view->loadingView(), nullptr);
        return view;
    }));
    browserHooks().engineStarted = nullptr;

    std::unique_ptr<LauncherBrowserView> host;
    EXPECT_TRUE(test::saveScreenshots("browser-more-menu", [&]() -> std::unique_ptr<QWidget> {
        host = makeView(false);
        auto menu = std::make_unique<BrowserMoreMenu>(host->model(), BrowserMoreMenu::Actions{});
        menu->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        menu->setZoom(1.25);
        return menu;
    }));

    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("defaults.json"));
    ProxySettings{ProxySettings::Type::http, "proxy.example.test", "3128", "alice"}.write(settings);
    qputenv("DBUS_SESSION_BUS_ADDRESS", ""); // no keyring here: the sheet says so
    ProxyPasswordStore passwords("vantaloop-gallery", "launcherProxyPassword", settings);
    EXPECT_TRUE(test::saveScreenshots("browser-proxy-sheet", [&]() -> std::unique_ptr<QWidget> {
        auto sheet = std::make_unique<ProxySettingsView>(settings, passwords);
        sheet->passwordField()->setText(QStringLiteral("secret"));
        return sheet;
    }));
}

TEST(ProxySettingsView, SavesTrimmedValuesOnlyWhenValidAndCancelWritesNothing) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("defaults.json"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "");
    ProxyPasswordStore passwords("vantaloop-sheet-test", "launcherProxyPassword", settings);
    {
        ProxySettingsView sheet(settings, passwords);
        for (auto [host, port, valid] :
             {std::tuple{"proxy.lan", "8080", true}, std::tuple{"   ", "8080", false},
              std::tuple{"proxy.lan", " 8080", true}, std::tuple{"proxy.lan", "70000", false},
              std::tuple{"proxy.lan", "-1", false}}) {
            sheet.hostField()->setText(host);
            sheet.portField()->setText(port);
            EXPECT_EQ(sheet.saveButton()->isEnabled(), valid) << host << ":" << port;
        }
        sheet.reject(); // cancel writes nothing
    }
    EXPECT_FALSE(settings.contains(ProxySettings::hostKey));

    ProxySettingsView sheet(settings, passwords);
    sheet.setProxyType(0);
    sheet.hostField()->setText(" proxy.lan ");
    sheet.portField()->setText(" 1080 ");
    sheet.userField()->setText("bob");
    sheet.passwordField()->setText("pw");
    bool finished = false;
    QObject::connect(&sheet, &ProxySettingsView::saveFinished, [&] { finished = true; });
    sheet.save();
    EXPECT_TRUE(test::waitUntil([&] { return finished; }, 10000));
    const ProxySettings stored = ProxySettings::read(settings);
    EXPECT_EQ(stored.type, ProxySettings::Type::socks5);
    EXPECT_EQ(stored.host, "proxy.lan");
    EXPECT_EQ(stored.port, "1080");
    EXPECT_EQ(stored.user, "bob");
    // No keyring: kept for this run, said so, and never written to the settings.
    EXPECT_EQ(passwords.currentPassword(), "pw");
    EXPECT_FALSE(sheet.statusText().isEmpty());
    settings.sync();
    QFile file(dir.filePath("defaults.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("\"pw\"")) << settings.contains(ProxySettings::legacyPasswordKey);

    // Saved again at once, its password field still empty while the stored password is being
    // read: the stored password stays.
    ProxySettingsView early(settings, passwords);
    bool earlyFinished = false;
    QObject::connect(&early, &ProxySettingsView::saveFinished, [&] { earlyFinished = true; });
    early.save();
    EXPECT_TRUE(test::waitUntil([&] { return earlyFinished; }, 10000));
    EXPECT_EQ(passwords.currentPassword(), "pw");
}
