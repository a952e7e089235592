#pragma once

#include "Platform/AppOpener.h"

#include <QHash>

#include <functional>

namespace vl {

// Installed applications of the simulated desktop. What an application does when it is started
// (open a window at once, later, or never) is up to the test's handlers; every request is
// recorded in log() as a line such as "launch org.x.Editor /tmp/a" or "folders /tmp".
class SimAppOpener final : public AppOpener {
public:
    struct Entry {
        QString id;
        bool hasNewWindowAction = false;
        std::function<void(const QStringList& paths)> onLaunch;
        std::function<void()> onNewWindowAction;
    };

    void install(Entry entry) { entries_.insert(entry.id, std::move(entry)); }
    std::function<void(const QStringList& folders)> onShowFolders;
    bool showFoldersWorks = true;

    const QStringList& log() const { return log_; }

    bool isInstalled(const QString& appId) override { return entries_.contains(appId); }
    bool launch(const QString& appId, const QStringList& paths) override;
    bool hasNewWindowAction(const QString& appId) override;
    bool launchNewWindowAction(const QString& appId) override;
    bool showFolders(const QStringList& folders) override;

private:
    QHash<QString, Entry> entries_;
    QStringList log_;
};

} // namespace vl
