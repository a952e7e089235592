#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vl {

// One installed application, as its desktop entry describes it.
struct InstalledApp {
    QString id;   // desktop-file id without ".desktop" ("org.gnome.Nautilus"); the app's bundle identifier
    QString name; // localized display name
    QString desktopPath; // absolute path of the .desktop file; an application link's path
    QString iconName;    // icon theme name or absolute icon path; may be empty
    QStringList categories;
    bool noDisplay = false; // NoDisplay=true: opens its types, never listed as an application
};

// The applications installed for the user. Entries marked NoDisplay or Hidden are left out.
class InstalledApps {
public:
    virtual ~InstalledApps() = default;

    // Every visible application, one per desktop-file id (the first data dir wins).
    virtual QList<InstalledApp> applications() const = 0;
    // The user's default application for a MIME type ("inode/directory": the file manager).
    virtual std::optional<InstalledApp> defaultApplication(const QString& mimeType) const = 0;
};

} // namespace vl
