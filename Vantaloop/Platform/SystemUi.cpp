/*
 * Keeps the installed backend in one slot guarded by a mutex. The slot starts with the unsupported
 * backend, and setting null puts one back, so it is never empty.
 */
#include "Platform/SystemUi.h"

#include <mutex>

namespace vl {

namespace {
std::mutex systemUiMutex;
std::shared_ptr<SystemUi>& systemUiSlot() {
    static std::shared_ptr<SystemUi> systemUi = std::make_shared<UnsupportedSystemUi>();
    return systemUi;
}
} // namespace

SystemUi& SystemUi::shared() {
    std::lock_guard lock(systemUiMutex);
    return *systemUiSlot();
}

void SystemUi::setShared(std::shared_ptr<SystemUi> systemUi) {
    std::lock_guard lock(systemUiMutex);
    systemUiSlot() = systemUi ? std::move(systemUi) : std::make_shared<UnsupportedSystemUi>();
}

} // namespace vl
