#include "Platform/SessionBus.h"

#include <QFileInfo>
#include <QString>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace vl::sessionbus {

namespace {

constexpr char variable[] = "DBUS_SESSION_BUS_ADDRESS";
// An address of no transport: the bus libraries fail to connect and start nothing.
constexpr char noBus[] = "disabled:";
constexpr char ownEntry[] = "DBUS_SESSION_BUS_ADDRESS=disabled:";

std::atomic<bool> addressSet{false};

bool runtimeBusExists() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

void keepFromStartingOne() {
    if (!qEnvironmentVariableIsEmpty(variable) || runtimeBusExists()) return;
    ::setenv(variable, noBus, 1);
    addressSet = true;
}

bool addressGiven() {
    return !qEnvironmentVariableIsEmpty(variable) && !addressSet;
}

bool available() {
    return addressGiven() || runtimeBusExists();
}

bool isOwnAddress(const char* entry) {
    return addressSet && std::strcmp(entry, ownEntry) == 0;
}

} // namespace vl::sessionbus
