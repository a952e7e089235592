/*
 * Lists absent capabilities by name and keeps the process-wide probe behind a mutex.
 */
#include "Platform/CapabilityProbe.h"

#include <mutex>

namespace vl {

namespace {
std::mutex probeMutex;
std::shared_ptr<CapabilityProbe>& probeSlot() {
    // A default FixedCapabilityProbe holds four false flags, so missing() gives all four names.
    static std::shared_ptr<CapabilityProbe> probe = std::make_shared<FixedCapabilityProbe>();
    return probe;
}
} // namespace

// Empty exactly when allPresent() is true, so a new capability belongs in both; with just xtest
// false the result is {"xtest"}.
QStringList Capabilities::missing() const {
    QStringList names;
    if (!x11Display) names << QStringLiteral("x11Display");
    if (!xinput22) names << QStringLiteral("xinput22");
    if (!xtest) names << QStringLiteral("xtest");
    if (!ewmhWindowManager) names << QStringLiteral("ewmhWindowManager");
    return names;
}

CapabilityProbe& CapabilityProbe::shared() {
    std::lock_guard lock(probeMutex);
    return *probeSlot();
}

void CapabilityProbe::setShared(std::shared_ptr<CapabilityProbe> probe) {
    std::lock_guard lock(probeMutex);
    probeSlot() = probe ? std::move(probe) : std::make_shared<FixedCapabilityProbe>();
}

} // namespace vl
