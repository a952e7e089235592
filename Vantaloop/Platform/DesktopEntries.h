#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vl {

// What an application entry (a .desktop file) says about starting and showing it.
struct DesktopEntryInfo {
    QString name;                 // localized Name; empty when the entry has none
    QString iconName;             // theme name or absolute path; may be empty
    QStringList arguments;        // Exec split into arguments, field codes filled; empty when unusable
    bool terminal = false;        // Terminal=true: runs inside a terminal emulator
    QString desktopId;            // the desktop-file id ("org.example.App"), the bus name of one that is
    bool dbusActivatable = false; // DBusActivatable=true: started over the session bus first
};

// Reads application entries of the desktop, and where its data folders (applications/,
// icons/, pixmaps/ below them) are. Any thread.
class DesktopEntries {
public:
    virtual ~DesktopEntries() = default;
    // None when the file is missing or is no desktop entry.
    virtual std::optional<DesktopEntryInfo> read(const QString& path) const = 0;
    // The data folders, the user's first.
    virtual QStringList dataDirs() const = 0;
};

} // namespace vl
