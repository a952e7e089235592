#pragma once

#include <QString>

#include <optional>

namespace vl {

class SettingsStore;

// The one proxy of the web links that use it, as stored in the settings; the password lives
// in the keyring (ProxyPasswordStore).
struct ProxySettings {
    static inline const QString typeKey = QStringLiteral("launcherProxyType");
    static inline const QString hostKey = QStringLiteral("launcherProxyHost");
    static inline const QString portKey = QStringLiteral("launcherProxyPort");
    static inline const QString userKey = QStringLiteral("launcherProxyUser");
    // Where older versions kept the password in clear text.
    static inline const QString legacyPasswordKey = QStringLiteral("launcherProxyPassword");

    enum class Type { socks5 = 0, http = 1 };

    Type type = Type::socks5;
    QString host; // as typed
    QString port; // as typed
    QString user; // as typed

    // A missing text reads as empty, a missing type as SOCKS5; any type but 0 is HTTP.
    static ProxySettings read(const SettingsStore& store);
    void write(SettingsStore& store) const;

    // The trimmed host and the port when both are usable (port 1..65535 after trimming).
    struct Endpoint {
        QString host;
        quint16 port = 0;
    };
    std::optional<Endpoint> endpoint() const;

    // Whether the sheet may save these values: the same test as `endpoint`.
    static bool isValid(const QString& host, const QString& port);
};

} // namespace vl
