/*
 * Starts a dbus-daemon for a test, reads the address it listens on from its standard output, and
 * opens named connections to it; the destructor drops those connections before it ends the daemon.
 */
#pragma once

#include "support/Wait.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>

namespace vl::test {

// A message bus of the test's own, gone with it.
class PrivateBus {
public:
    explicit PrivateBus(const QString& socketPath = {}) {
        // With --nofork the daemon stays our direct child, so terminate() in the destructor
        // reaches it.
        QStringList arguments{"--session", "--nofork", "--print-address=1"};
        if (!socketPath.isEmpty()) arguments << "--address=unix:path=" + socketPath;
        daemon_.start("dbus-daemon", arguments);
        // A daemon that does not start leaves address_ empty, and isUp() then returns false.
        if (!daemon_.waitForStarted(10000)) return;
        test::waitUntil([this] { return daemon_.canReadLine(); }, 10000);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }
    bool isUp() const { return !address_.isEmpty(); }
    QDBusConnection connect(const QString& name) {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

} // namespace vl::test
