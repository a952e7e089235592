#pragma once

#include "Platform/AppOpener.h"
#include "Platform/BusActivation.h"
#include "Platform/InstalledApps.h"
#include "Platform/Linux/TerminalCommand.h"

#include <QDBusConnection>

#include <memory>
#include <optional>

namespace vl {

// Opens applications from their installed .desktop entries: the Exec line (or that of the
// "new-window" action) is parsed into arguments and started without a shell; a terminal
// program inside the desktop's terminal (see TerminalCommand.h). Folders go to the file manager
// that owns org.freedesktop.FileManager1 on the session bus, else (when the bus answers that
// nobody does) to the default application for folders. An entry marked DBusActivatable is
// activated over the bus first, and started from its Exec when that fails.
class DesktopAppOpener final : public AppOpener {
public:
    // The file manager is asked on `fileManagerBus` (the session bus when none is given); the
    // terminal is chosen from `terminal` (this process's PATH and $TERMINAL when none is given).
    explicit DesktopAppOpener(std::shared_ptr<const InstalledApps> apps,
                              std::shared_ptr<BusActivation> busActivation = nullptr,
                              std::optional<QDBusConnection> fileManagerBus = std::nullopt,
                              std::optional<TerminalChoice> terminal = std::nullopt);

    bool isInstalled(const QString& appId) override;
    bool launch(const QString& appId, const QStringList& paths) override;
    bool hasNewWindowAction(const QString& appId) override;
    bool launchNewWindowAction(const QString& appId) override;
    bool showFolders(const QStringList& folders) override;

private:
    std::optional<InstalledApp> find(const QString& appId) const;
    // The new-window action's arguments; none when the entry has no such action.
    std::optional<QStringList> newWindowArguments(const QString& appId) const;
    static bool start(const std::optional<QStringList>& arguments);

    std::shared_ptr<const InstalledApps> apps_;
    std::shared_ptr<BusActivation> busActivation_;
    std::optional<QDBusConnection> fileManagerBus_;
    std::optional<TerminalChoice> terminal_;
};

} // namespace vl
