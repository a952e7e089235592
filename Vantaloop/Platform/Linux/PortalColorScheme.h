#pragma once

#include "Platform/ColorSchemePreference.h"

#include <QDBusConnection>
#include <QDBusVariant>

namespace vl::linuxdesktop {

// The colour-scheme preference of the desktop's settings portal
// (org.freedesktop.portal.Settings, "org.freedesktop.appearance" "color-scheme": 0 none,
// 1 dark, 2 light). Read without blocking at start and followed through SettingChanged;
// unknown while no portal has answered.
class PortalColorScheme final : public ColorSchemePreference {
    Q_OBJECT
public:
    explicit PortalColorScheme(QDBusConnection bus = QDBusConnection::sessionBus());

    Scheme scheme() const override { return scheme_; }

    static Scheme fromPortalValue(const QVariant& value);
    // The user's session bus when one runs, else a connection that is not connected. Asking
    // for the session bus where none runs would start one through X11 autolaunch, a process
    // of ours that outlives us; a desktop without a bus has no portal either.
    static QDBusConnection runningSessionBus();

public slots:
    // The portal's signal; the bus delivers only to public slots.
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readInitial(bool withReadOne);
    void update(Scheme scheme);

    QDBusConnection bus_;
    Scheme scheme_ = Scheme::unknown;
};

} // namespace vl::linuxdesktop
