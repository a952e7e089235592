#pragma once
// The desktop's colour scheme as its settings service publishes it on the session bus, held by
// the driver: the app at its defaults follows the desktop's light or dark, and a step switches it
// as a person does in the desktop's settings.
#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

namespace vl::driver {

class DesktopScheme : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Published before the app starts, so that it reads the scheme at start; light at first.
    DesktopScheme();
    ~DesktopScheme() override;

    // False when there is no session bus, or another program already publishes the settings.
    bool published() const { return published_; }
    bool dark() const { return dark_; }
    // Light becomes dark and dark light, announced as the desktop's settings service does.
    void switchOver();

public slots:
    QDBusVariant ReadOne(const QString& group, const QString& key) const;
    QDBusVariant Read(const QString& group, const QString& key) const;

private:
    QDBusConnection bus_;
    bool published_ = false;
    bool dark_ = false;
};

} // namespace vl::driver
