#pragma once

#include <QByteArray>
#include <QFile>

namespace vl::test {

// This process's memory as the kernel counts it: resident now, and the highest since the
// start or the last resetPeakResident().
inline qint64 residentStatusBytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}
inline qint64 residentBytes() {
    return residentStatusBytes("VmRSS");
}
inline qint64 peakResidentBytes() {
    return residentStatusBytes("VmHWM");
}
// False where the kernel does not allow it (then the peak is that of the whole run).
inline bool resetPeakResident() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace vl::test
