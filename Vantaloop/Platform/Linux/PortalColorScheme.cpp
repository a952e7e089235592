#include "Platform/Linux/PortalColorScheme.h"

#include "Platform/SessionBus.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>

namespace vl::linuxdesktop {

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Replies may nest the value in variants (the older Read call adds one level).
QVariant unwrapVariant(QVariant value) {
    for (int i = 0; i < 3 && value.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    return value;
}
} // namespace

PortalColorScheme::PortalColorScheme(QDBusConnection bus) : bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    // The bus looks the slot up by its exact text: it must stay in normalized form.
    // clang-format off
    // The bus matches the slot's argument types against its own type table, which it fills
    // only on first use: fill it now, or the connection is refused.
    QDBusMetaType::typeToSignature(QMetaType::fromType<QDBusVariant>());
    bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString,QString,QDBusVariant)));
    // clang-format on
    readInitial(true);
}

QDBusConnection PortalColorScheme::runningSessionBus() {
    if (sessionbus::addressGiven()) return QDBusConnection::sessionBus();
    // Without the variable the bus library looks for the user bus socket of the runtime folder.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists())
        return QDBusConnection::connectToBus("unix:path=" + runtime + QStringLiteral("/bus"),
                                             QStringLiteral("vl-user-bus"));
    return QDBusConnection(QStringLiteral("vl-no-bus"));
}

ColorSchemePreference::Scheme PortalColorScheme::fromPortalValue(const QVariant& value) {
    bool ok = false;
    const uint number = unwrapVariant(value).toUInt(&ok);
    if (!ok) return Scheme::unknown;
    if (number == 1) return Scheme::dark;
    if (number == 2) return Scheme::light;
    return Scheme::unknown;
}

void PortalColorScheme::readInitial(bool withReadOne) {
    // ReadOne is the current call; portals older than it only answer Read.
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                       withReadOne ? QStringLiteral("ReadOne") : QStringLiteral("Read"));
    call << appearanceGroup << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, withReadOne] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError()) {
            if (withReadOne && reply.error().type() == QDBusError::UnknownMethod) readInitial(false);
            return;
        }
        update(fromPortalValue(QVariant::fromValue(reply.value())));
    });
}

void PortalColorScheme::settingChanged(const QString& changedGroup, const QString& changedKey,
                                       const QDBusVariant& value) {
    if (changedGroup == appearanceGroup && changedKey == colorSchemeKey)
        update(fromPortalValue(QVariant::fromValue(value)));
}

void PortalColorScheme::update(Scheme scheme) {
    if (scheme == scheme_) return;
    scheme_ = scheme;
    emit changed();
}

} // namespace vl::linuxdesktop
