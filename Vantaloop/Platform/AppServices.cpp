#include "Platform/AppServices.h"

#include <QProcess>

#include <mutex>

namespace vl {

namespace {

class QtProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments);
    }
};

std::mutex servicesMutex;

std::shared_ptr<ProcessLauncher>& launcherSlot() {
    static std::shared_ptr<ProcessLauncher> launcher = std::make_shared<QtProcessLauncher>();
    return launcher;
}

std::shared_ptr<LoginItemService>& loginItemsSlot() {
    static std::shared_ptr<LoginItemService> service;
    return service;
}

} // namespace

ProcessLauncher& ProcessLauncher::shared() {
    std::lock_guard lock(servicesMutex);
    return *launcherSlot();
}

void ProcessLauncher::setShared(std::shared_ptr<ProcessLauncher> launcher) {
    std::lock_guard lock(servicesMutex);
    launcherSlot() = launcher ? std::move(launcher) : std::make_shared<QtProcessLauncher>();
}

LoginItemService* LoginItemService::shared() {
    std::lock_guard lock(servicesMutex);
    return loginItemsSlot().get();
}

void LoginItemService::setShared(std::shared_ptr<LoginItemService> service) {
    std::lock_guard lock(servicesMutex);
    loginItemsSlot() = std::move(service);
}

} // namespace vl
