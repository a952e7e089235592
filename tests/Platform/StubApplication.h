#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace vl::test {

// An application that the bus can activate (org.freedesktop.Application); it records each
// call as "Activate" or "Open" followed by the URIs.
class StubApplication : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    QStringList calls;
    QList<QVariantMap> platformData;

public slots:
    void Activate(const QVariantMap& data) {
        calls << QStringLiteral("Activate");
        platformData << data;
    }
    void Open(const QStringList& uris, const QVariantMap& data) {
        calls << QStringLiteral("Open ") + uris.join(QLatin1Char(' '));
        platformData << data;
    }
};

// A file manager on the bus (org.freedesktop.FileManager1): it records the folders it shows.
class StubFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;

public slots:
    void ShowFolders(const QStringList& uris, const QString&) { shown << uris; }
};

} // namespace vl::test
