#pragma once
// One installed application for desktop tests: a desktop entry written under a data folder of
// the test's own, and the catalogue that looks only there.
#include "Platform/Linux/InstalledApps.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <memory>

namespace vl::test {

// `keys` are the entry's lines after its group and type ("Name=…\nExec=…\n"); null when the
// entry cannot be written.
inline std::shared_ptr<LinuxInstalledApps> installedEntry(const QString& dataDir, const QString& id,
                                                          const QByteArray& keys) {
    QDir(dataDir).mkpath(QStringLiteral("applications"));
    QFile entry(QDir(dataDir).filePath(QStringLiteral("applications/%1.desktop").arg(id)));
    if (!entry.open(QIODevice::WriteOnly) || entry.write("[Desktop Entry]\nType=Application\n" + keys) < 0)
        return nullptr;
    entry.close();
    LinuxInstalledApps::Locations locations;
    locations.dataDirs = {dataDir};
    return std::make_shared<LinuxInstalledApps>(locations);
}

} // namespace vl::test
