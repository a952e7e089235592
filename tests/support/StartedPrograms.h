#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <csignal>

namespace vl::test {

// Ends every process whose environment names `configHome` as its XDG_CONFIG_HOME: the programs
// an app run with that home started (a link's program opened by a stray click, say), which outlive
// the app and would otherwise stand on the next test's desktop. This process is spared.
inline void endProgramsStartedFrom(const QString& configHome) {
    const QByteArray wanted = "XDG_CONFIG_HOME=" + QFile::encodeName(configHome);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber || pid == QCoreApplication::applicationPid()) continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(entry));
        if (!environment.open(QIODevice::ReadOnly)) continue;
        if (environment.readAll().split('\0').contains(wanted)) ::kill(pid_t(pid), SIGKILL);
    }
}

} // namespace vl::test
