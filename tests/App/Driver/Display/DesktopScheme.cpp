/*
 * Answers the desktop portal's settings calls on the session bus from one flag, dark_. The
 * constructor exports the slots and claims the service name, and the destructor undoes both if
 * that worked. switchOver() flips the flag before it sends the signal, so a program that reads
 * again on hearing it gets the value announced.
 */
#include "DesktopScheme.h"

#include <QDBusMessage>

namespace vl::driver {

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");
// The settings service's values: 1 prefers dark, 2 prefers light.
constexpr uint kDark = 1, kLight = 2;
} // namespace

DesktopScheme::DesktopScheme() : bus_(QDBusConnection::sessionBus()) {
    if (!bus_.isConnected()) return;
    if (!bus_.registerObject(path, this, QDBusConnection::ExportAllSlots)) return;
    // The name is claimed after the object is in place, so a caller that finds the service finds
    // its slots too.
    published_ = bus_.registerService(service);
    if (!published_) bus_.unregisterObject(path);
}

DesktopScheme::~DesktopScheme() {
    if (!published_) return;
    bus_.unregisterService(service);
    bus_.unregisterObject(path);
}

void DesktopScheme::switchOver() {
    dark_ = !dark_;
    if (!published_) return;
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    signal << appearance << colorScheme << QVariant::fromValue(QDBusVariant(dark_ ? kDark : kLight));
    bus_.send(signal);
}

QDBusVariant DesktopScheme::ReadOne(const QString& group, const QString& key) const {
    if (group == appearance && key == colorScheme) return QDBusVariant(dark_ ? kDark : kLight);
    // Other settings get an empty string, not a D-Bus error.
    return QDBusVariant(QString());
}

// The older call answers the value inside one more variant.
QDBusVariant DesktopScheme::Read(const QString& group, const QString& key) const {
    return QDBusVariant(QVariant::fromValue(ReadOne(group, key)));
}

} // namespace vl::driver
