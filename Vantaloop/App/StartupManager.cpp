/*
 * Turns launch at login on and off through the desktop's login-item service and clears away an
 * older kind of item. Both switches remove the legacy item first, then report a failure on
 * standard output. Without a service, the enabled query answers false and switching prints a
 * message.
 */
#include "App/StartupManager.h"

#include "Platform/AppServices.h"

#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace vl {

namespace {

void print(const QString& text) {
    std::fputs((text + "\n").toUtf8().constData(), stdout);
    std::fflush(stdout);
}

const QString noService = QStringLiteral("this desktop has no login-item service");

} // namespace

StartupManager& StartupManager::shared() {
    static StartupManager manager;
    return manager;
}

bool StartupManager::isLaunchAtLoginEnabled() const {
    const LoginItemService* service = LoginItemService::shared();
    return service && service->isEnabled();
}

void StartupManager::removeLegacyLaunchAgent() {
    LoginItemService* service = LoginItemService::shared();
    if (!service || !QFileInfo::exists(service->legacyItemPath())) return;
    service->removeLegacyItem();
}

void StartupManager::enableLaunchAtLogin() {
    removeLegacyLaunchAgent();
    LoginItemService* service = LoginItemService::shared();
    // An empty optional means success; a missing service takes the same failure path by supplying
    // its own text.
    const std::optional<QString> error = service ? service->enable() : noService;
    if (error) print("Failed to add to startup items: " + *error);
}

void StartupManager::disableLaunchAtLogin() {
    removeLegacyLaunchAgent();
    LoginItemService* service = LoginItemService::shared();
    const std::optional<QString> error = service ? service->disable() : noService;
    if (error) print("Failed to remove from startup items: " + *error);
}

void StartupManager::migrateLegacyLaunchAgent() {
    LoginItemService* service = LoginItemService::shared();
    // Tested before the removal, since afterwards the path no longer shows whether there was an
    // item. Without one, launch at login stays as it is.
    if (!service || !QFileInfo::exists(service->legacyItemPath())) return;
    removeLegacyLaunchAgent();
    if (const std::optional<QString> error = service->enable())
        print("Failed to migrate startup item: " + *error);
}

} // namespace vl
