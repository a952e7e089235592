/*
 * Fills in the callbacks through which the launcher's model, the browser windows, edge sliding,
 * the window switcher and the page engine reach one another, so none of them has to call the
 * others directly. Launcher actions go to the browser window registry, and changes made in a
 * browser window go back to the model under the link's path. Favicon fetches that use the proxy
 * first wait for its password, which is read through the engine host. Everything is installed
 * once, by a single call, and stays for the rest of the run.
 */
#include "App/Controller/BrowserWiring.h"

#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Browser/BrowserEngineHost.h"
#include "Browser/BrowserHooks.h"
#include "Browser/LauncherBrowserWin.h"
#include "Browser/ProxyPasswordStore.h"
#include "Browser/ProxySettings.h"
#include "Browser/ProxySettingsView.h"
#include "Components/Toast.h"
#include "Launcher/Appearance/LauncherThemeManager.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/FaviconFetcher.h"
#include "Launcher/Panels/WebDialog.h"
#include "Launcher/Panels/WebLinkAddress.h"
#include "Slide/SlideMonitor.h"
#include "Switcher/SwitcherWindowUtil.h"

#include <QCoreApplication>

#include <chrono>
#include <future>
#include <memory>

namespace vl {

namespace {

// The result is a copy: a later change to the row doesn't reach it, and a window changes the row
// only through the update hooks, which find it by path.
BrowserLink browserLink(const LinkData& data) {
    BrowserLink link;
    link.path = data.path;
    link.title = data.title;
    link.name = data.name;
    link.icon = data.icon;
    link.iconData = data.iconData;
    link.keepAlive = data.keepAlive;
    link.isMobileMode = data.isMobileMode;
    link.showInMenuBar = data.showInMenuBar;
    link.isPinned = data.isPinned;
    link.useProxy = data.useProxy;
    link.zoom = data.zoom;
    link.windowState = data.windowState;
    return link;
}

// On a worker: waits until this run has read the proxy password (the first proxied page may not
// have opened yet), when the proxy has a user name. The read ends by the keyring's give-up time.
void awaitProxyPassword() {
    if (ProxySettings::read(SettingsStore::shared()).user.isEmpty()) return;
    // Shared, because the wait below can give up before the queued call or its callback has run; a
    // promise on this stack would be gone when they set it.
    auto read = std::make_shared<std::promise<void>>();
    std::future<void> done = read->get_future();
    // Queued to the application object's thread, which must be free to run it. Waiting on that
    // thread itself would block the call being waited for until the timeout.
    QMetaObject::invokeMethod(
        qApp, [read] { BrowserEngineHost::shared().whenPasswordRead([read] { read->set_value(); }); },
        Qt::QueuedConnection);
    // The result is ignored: after the keyring's give-up time plus 5000 ms the caller goes on with
    // whatever password is there.
    done.wait_for(std::chrono::milliseconds(ProxyPasswordStore::keyringGiveUpMs + 5000));
}

} // namespace

void wireBrowserHooks() {
    static bool wired = false;
    // A second call changes nothing, so hooks already in use are not replaced.
    if (wired) return;
    wired = true;
    // The lambdas below outlive this function. Capturing these references is valid because they
    // name the shared objects, not locals.
    auto& registry = LauncherBrowserWin::shared();
    auto& model = DataManager::shared();
    auto& launcher = model.hooks();
    launcher.toggleBrowser = [&registry](const QString& url, const QString& title) {
        registry.toggleBrowser(url, title, true);
    };
    launcher.updateBrowserURL = [&registry](const QString& oldUrl, const QString& newUrl) {
        registry.updateBrowserURL(oldUrl, newUrl);
    };
    launcher.setBrowserKeepAlive = [&registry](const QString& url, bool keepAlive) {
        registry.setKeepAlive(url, keepAlive);
    };
    // A proxied link's icon goes through the proxy with the same login as its pages.
    launcher.fetchFavicon = [](const QString& url, bool useProxy) {
        // The wait must come before currentPassword() is read below, or the first proxied icon
        // could be fetched without its login. It blocks, so this hook belongs on a worker.
        if (useProxy) awaitProxyPassword();
        return FaviconFetcher::fetch(url, useProxy,
                                     useProxy ? ProxyPasswordStore::shared().currentPassword() : QString());
    };

    SlideMonitor::BrowserHooks slide;
    slide.isBrowserWindow = [&registry](WindowNumber number) { return registry.isBrowserWindow(number); };
    slide.setDocked = [&registry](WindowNumber number, bool docked) { registry.setDocked(number, docked); };
    SlideMonitor::shared().setBrowserHooks(std::move(slide));
    SwitcherWindowUtil::setBrowserWindowTest(
        [&registry](WindowNumber number) { return registry.isBrowserWindow(number); });

    BrowserHooks& hooks = browserHooks();
    hooks.link = [&model](const QString& path) -> std::optional<BrowserLink> {
        if (const auto data = model.link(path)) return browserLink(*data);
        return std::nullopt;
    };
    hooks.updatePinned = [&model](const QString& path, bool value) { model.updateLinkPinned(path, value); };
    hooks.updateKeepAlive = [&model](const QString& path, bool value) {
        model.updateLinkKeepAlive(path, value);
    };
    hooks.updateMobileMode = [&model](const QString& path, bool value) {
        model.updateLinkMobileMode(path, value);
    };
    hooks.updateShowInMenuBar = [&model](const QString& path, bool value) {
        model.updateLinkShowInMenuBar(path, value);
    };
    hooks.updateZoom = [&model](const QString& path, double zoom) { model.updateLinkZoom(path, zoom); };
    hooks.updateWindowState = [&model](const QString& path, std::optional<QString> state) {
        model.updateLinkWindowState(path, std::move(state));
    };
    hooks.setLinkAddress = [&model](const BrowserLink& link, const QString& newUrl,
                                    std::function<void()> done) {
        // Another link's address (scheme and host in any case): refused, never merged.
        for (const LinkData& other : model.linkData())
            if (other.path != link.path && weblinkaddress::sameAddress(other.path, newUrl)) {
                Toast::show(std::nullopt, localized("launcher.browser.set_default_taken"));
                return;
            }
        // Starts from the stored row so that fields the window doesn't carry, such as the panel,
        // keep their values. With no row left, a default one is given the link's path.
        LinkData data = model.link(link.path).value_or(LinkData{});
        data.path = link.path;
        // The window takes the new address only once the store has it.
        model.updateWebLink(data, newUrl, link.title.value_or(QString()), link.useProxy, link.showInMenuBar,
                            link.iconData, [done = std::move(done)](bool stored) {
                                // A failed write leaves the window on its old address, since done
                                // is not called.
                                if (stored && done) done();
                            });
    };
    hooks.editLink = [&model](const QString& path, QWidget* parent,
                              std::function<void(const QString& savedUrl)> saved) {
        const auto data = model.link(path);
        // The link may have been deleted while its window stayed open; then no dialog appears and
        // saved is never called.
        if (!data) return;
        auto* dialog = new WebDialog(model, data->panelId, *data, true, parent);
        dialog->setOnComplete([saved = std::move(saved)](bool ok, const QString& address) {
            if (ok && saved) saved(address);
        });
        dialog->present();
    };
    // Built anew on each call, so the caller gets the theme current at that moment. Opacity and
    // blur are the drawn values, not the raw theme fields.
    hooks.theme = [] {
        const LauncherTheme theme = LauncherThemeManager::shared().currentTheme();
        BrowserTheme browser;
        browser.backgroundColor = theme.backgroundColor;
        browser.backgroundColorOpacity = theme.drawnBackgroundOpacity();
        browser.backgroundBlur = theme.drawnBackgroundBlur();
        browser.panelTextColor = theme.panelTextColor;
        return browser;
    };
    WebDialog::setProxySheetOpener([](QWidget* parent) { showProxySettings(parent); });
    // Closes the browser windows as part of the engine host's shutdown, before the engine they
    // depend on ends.
    BrowserEngineHost::shared().setBeforeShutdown([&registry] { registry.closeAll(); });
}

} // namespace vl
