#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace vl {

// Starts installed applications by their desktop-file id and shows folders in the file
// manager. Programs are started from their parsed Exec as an argument list, never through a
// shell; paths are passed as separate arguments. Main thread.
class AppOpener {
public:
    virtual ~AppOpener() = default;

    // Whether an installed desktop entry has this id.
    virtual bool isInstalled(const QString& appId) = 0;
    // Starts the entry, with the paths as its documents; false when it could not be started.
    virtual bool launch(const QString& appId, const QStringList& paths) = 0;
    // The entry's "new-window" desktop action, when it has one.
    virtual bool hasNewWindowAction(const QString& appId) = 0;
    virtual bool launchNewWindowAction(const QString& appId) = 0;
    // Opens each folder in the file manager.
    virtual bool showFolders(const QStringList& folders) = 0;

    // An id that can name a desktop entry: letters, digits, '.', '_' and '-' only, no "..".
    static bool isValidAppId(const QString& appId);

    // The installed opener; one that opens nothing until the app installs its own.
    static AppOpener& shared();
    static void setShared(std::shared_ptr<AppOpener> opener);
};

} // namespace vl
