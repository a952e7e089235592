/*
 * Answers the desktop settings portal's D-Bus read calls from a plain number that a test sets,
 * once as a portal with both calls and once as one with a single call. The first can also announce
 * a change on the bus, and it stores the new number before the signal leaves, so a client that
 * reads again on the signal gets the new value.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>

namespace vl::test {

inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The settings portal as a desktop runs it: ReadOne answers the value, Read the value in one
// more variant; old portals have Read only.
class StubPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint colorScheme = 1;
    QDBusConnection* bus = nullptr;

    // Needs bus to be set beforehand. A key other than color-scheme is signalled but not stored.
    void change(const QString& key, uint value) {
        if (key == "color-scheme") colorScheme = value;
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, "SettingChanged");
        signal << QStringLiteral("org.freedesktop.appearance") << key
               << QVariant::fromValue(QDBusVariant(value));
        bus->send(signal);
    }

public slots:
    QDBusVariant Read(const QString& group, const QString& key) {
        return QDBusVariant(QVariant::fromValue(ReadOne(group, key)));
    }
    QDBusVariant ReadOne(const QString& group, const QString& key) {
        if (group == "org.freedesktop.appearance" && key == "color-scheme") return QDBusVariant(colorScheme);
        return QDBusVariant(QString());
    }
};

class OldStubPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint colorScheme = 2;

public slots:
    // Gives the number whatever group and key are asked for.
    QDBusVariant Read(const QString&, const QString&) {
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }
};

} // namespace vl::test
