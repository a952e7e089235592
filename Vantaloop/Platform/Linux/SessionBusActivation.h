#pragma once

#include "Platform/BusActivation.h"

#include <QDBusConnection>

namespace vl::linuxdesktop {

// org.freedesktop.Application on the session bus, at the bus name and object path the
// desktop-file id gives ("org.example.App" at /org/example/App; '-' becomes '_' in the path).
// Platform data is empty: we start applications without a startup-notification id.
class SessionBusActivation final : public BusActivation {
public:
    explicit SessionBusActivation(QDBusConnection bus);

    bool activate(const QString& desktopId, const QStringList& uris, std::function<void()> failed) override;

    // The object path for a desktop-file id; empty when the id is no valid bus name.
    static QString objectPathFor(const QString& desktopId);

private:
    QDBusConnection bus_;
};

} // namespace vl::linuxdesktop
