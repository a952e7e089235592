#pragma once

#include "Platform/AppOpener.h"
#include "Platform/InstalledApps.h"

#include <memory>
#include <optional>

namespace vl {

// Opens applications from their installed .desktop entries: the Exec line (or that of the
// "new-window" action) is parsed into arguments and started without a shell. Folders go to
// the file manager that owns org.freedesktop.FileManager1 on the session bus, else to the
// default application for folders.
class DesktopAppOpener final : public AppOpener {
public:
    explicit DesktopAppOpener(std::shared_ptr<const InstalledApps> apps);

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
};

} // namespace vl
