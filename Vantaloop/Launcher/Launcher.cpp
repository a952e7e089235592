#include "Launcher/Launcher.h"

#include "Base/SettingsStore.h"
#include "Components/Toast.h"
#include "Launcher/Appearance/LauncherThemeManager.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/FaviconFetcher.h"
#include "Launcher/Data/LauncherMonitor.h"
#include "Launcher/Data/MenuBarLinkManager.h"
#include "Launcher/Window/LauncherWin.h"
#include "Store/DatabaseManager.h"

namespace vl {

namespace {
constexpr int kExitWaitMs = 1000;
}

Launcher& Launcher::shared() {
    static Launcher instance;
    return instance;
}

void Launcher::wireServices() {
    if (wired_) return;
    wired_ = true;
    auto& model = DataManager::shared();
    auto& hooks = model.hooks(); // the app adds the browser and favicon hooks to these
    hooks.updateMenuBarLinks = [](const LinkMap& links) {
        MenuBarLinkManager::shared().updateMenuBarLinks(links);
    };
    hooks.removeMenuBarLink = [&model](const QString& path) {
        MenuBarLinkManager::shared().removeMenuBarLink(path, model.linkData());
    };
    if (!hooks.fetchFavicon)
        hooks.fetchFavicon = [](const QString& url, bool useProxy) {
            return FaviconFetcher::fetch(url, useProxy);
        };
    hooks.updateLayout = [](bool delayed) { LauncherWin::shared().updateLayout(delayed, false); };
    if (!hooks.notify) hooks.notify = [](const QString& message) { Toast::show(std::nullopt, message); };
    MenuBarLinkManager::shared().setLinkLookup([&model](qint64 id) -> std::optional<LinkData> {
        for (const LinkData& link : model.linkData())
            if (link.id == id) return link;
        return std::nullopt;
    });
    MenuBarLinkManager::shared().setOpener([&model](const QString& path) { model.openLink(path); });
    LauncherMonitor::Hooks& monitorHooks = LauncherMonitor::shared().hooks(); // otherKeyDown: the app's
    monitorHooks.hideLauncher = [] { LauncherWin::shared().hide(true); };
    monitorHooks.openLink = [&model](const QString& path) { model.openLink(path); };
    monitorHooks.linkName = [&model](const QString& path) {
        const auto link = model.link(path);
        return link ? link->displayName() : path;
    };
    monitorHooks.notify = [](const QString& message) { Toast::show(std::nullopt, message); };
}

bool Launcher::setup() {
    registerLauncherDefaults(SettingsStore::shared());
    LauncherThemeManager::shared(); // follows "LauncherThemeChanged" from now on
    wireServices();
    if (!shortcutsObservation_.isActive())
        shortcutsObservation_ = NotificationCenter::shared().observe(
            "LinkShortcutsChanged", [this](const QVariantMap&) { reloadLinkShortcuts(); });
    if (!configObservation_.isActive())
        configObservation_ = NotificationCenter::shared().observe(
            "LauncherConfigChanged", [this](const QVariantMap&) { handleConfigChanged(); });
    return start();
}

void Launcher::registerShortcuts() {
    // Read on the store's queue. Only the answer to the newest read counts, and none after a stop.
    const quint64 read = ++shortcutReads_;
    DatabaseManager::shared().fetchLinkShortcuts([this, read](QHash<QString, LinkShortcut> shortcuts) {
        if (read != shortcutReads_ || !isRunning_) return;
        // Off while the list changes, so the keys are claimed once, by the new registration.
        LauncherMonitor& monitor = LauncherMonitor::shared();
        monitor.removeKeyboardListener();
        monitor.setLinkShortcuts(shortcuts);
        monitor.registerListener();
    });
}

bool Launcher::start() {
    if (!isLauncherEnabled() || isRunning_) return false;
    isRunning_ = true;
    auto& model = DataManager::shared();
    model.loadData([&model] { model.rescanApplications(); });
    // Listening from now on; the hotkeys follow when the store answers.
    LauncherMonitor::shared().registerListener();
    registerShortcuts();
    return true;
}

bool Launcher::stop() {
    if (!isRunning_) return false;
    isRunning_ = false;
    ++shortcutReads_; // a read still under way registers nothing
    LauncherMonitor::shared().removeKeyboardListener();
    LauncherWin::shared().close();
    MenuBarLinkManager::shared().removeAll();
    auto& model = DataManager::shared();
    model.reset();
    // Not waited for: a worker can sit in a web icon fetch for seconds. What is under way is
    // cancelled and finishes on its own; the reset drops whatever it would still publish. A web
    // link is stored before its icon is fetched, so a dropped fetch loses only the icon.
    model.setIconLoadingCancelled(true);
    FaviconFetcher::cancelRunning();
    return true;
}

void Launcher::finishAtExit() {
    // Whatever is still under way gets a moment to end (a store write, say), never more.
    DataManager::shared().waitForWorkers(kExitWaitMs);
}

void Launcher::reloadLinkShortcuts() {
    if (isRunning_) registerShortcuts();
}

void Launcher::handleConfigChanged() {
    if (isLauncherEnabled())
        start();
    else
        stop();
}

} // namespace vl
