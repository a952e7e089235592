/*
 * Passes launch-at-login requests to the desktop's login-item service, which may be absent, so
 * each method tests the pointer first. The service reports failure as a returned text and success
 * as none. No state is kept here: whether launch at login is on is asked of the service each time.
 */
#include "Services/StartupManager.h"

#include "Base/Debug.h"
#include "Platform/AppServices.h"

#include <QFileInfo>

#include <optional>

namespace vl {

namespace {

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
    // A missing service is turned into an error text, so the user's request is printed as failed
    // instead of being dropped silently.
    const std::optional<QString> error = service ? service->enable() : noService;
    if (error) Debug::print("Failed to add to startup items: " + *error);
}

void StartupManager::disableLaunchAtLogin() {
    removeLegacyLaunchAgent();
    LoginItemService* service = LoginItemService::shared();
    const std::optional<QString> error = service ? service->disable() : noService;
    if (error) Debug::print("Failed to remove from startup items: " + *error);
}

// The old entry's existence is the sign that launch at login was on, so it is tested before the
// removal that would erase it.
void StartupManager::migrateLegacyLaunchAgent() {
    LoginItemService* service = LoginItemService::shared();
    if (!service || !QFileInfo::exists(service->legacyItemPath())) return;
    service->removeLegacyItem();
    if (const std::optional<QString> error = service->enable())
        Debug::print("Failed to migrate startup item: " + *error);
}

void StartupManager::followInstalledCopy(const QString& stableExecutable) {
    LoginItemService* service = LoginItemService::shared();
    // Without a service there is no entry to redirect, so this is no failure and nothing is
    // printed.
    if (!service) return;
    if (const std::optional<QString> error = service->follow(stableExecutable))
        Debug::print("Failed to point the startup item at the update: " + *error);
}

void StartupManager::repairStaleEntry() {
    LoginItemService* service = LoginItemService::shared();
    // Only an entry the service calls stale is written again; otherwise enable() could switch on
    // what the user had switched off.
    if (!service || !service->isStale()) return;
    if (const std::optional<QString> error = service->enable())
        Debug::print("Failed to repair startup item: " + *error);
    else
        Debug::log("Launch at login now starts this app again");
}

} // namespace vl
