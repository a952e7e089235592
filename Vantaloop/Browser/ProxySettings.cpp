/*
 * Carries the proxy's fields between the settings store and a plain value, and turns the typed
 * host and port into an endpoint. Text is trimmed again there, so unsaved input is judged like
 * saved input.
 */
#include "Browser/ProxySettings.h"

#include "Base/SettingsStore.h"

namespace vl {

ProxySettings ProxySettings::read(const SettingsStore& store) {
    ProxySettings settings;
    settings.type = store.intOr(typeKey, 0) == 0 ? Type::socks5 : Type::http;
    settings.host = store.stringOr(hostKey, {});
    settings.port = store.stringOr(portKey, {});
    settings.user = store.stringOr(userKey, {});
    return settings;
}

void ProxySettings::write(SettingsStore& store) const {
    store.setValue(typeKey, qint64(type == Type::socks5 ? 0 : 1));
    store.setValue(hostKey, host.trimmed());
    store.setValue(portKey, port.trimmed());
    store.setValue(userKey, user);
}

std::optional<ProxySettings::Endpoint> ProxySettings::endpoint() const {
    const QString trimmedHost = host.trimmed();
    const QString trimmedPort = port.trimmed();
    if (trimmedHost.isEmpty() || trimmedPort.isEmpty()) return std::nullopt;
    // isDigit alone also accepts digits of other scripts; the upper bound leaves 0 to 9, so "+80"
    // gives no endpoint.
    for (const QChar c : trimmedPort)
        if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
    bool ok = false;
    const uint number = trimmedPort.toUInt(&ok);
    // A number too long for uint clears ok; 65536 would wrap to 0 in the cast below.
    if (!ok || number < 1 || number > 65535) return std::nullopt;
    return Endpoint{trimmedHost, quint16(number)};
}

bool ProxySettings::isValid(const QString& host, const QString& port) {
    return ProxySettings{Type::socks5, host, port, {}}.endpoint().has_value();
}

} // namespace vl
