#pragma once

#include "Platform/InstalledApps.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vl {

class DatabaseManager;

// Fills a new database with default panels and links, and keeps the desktop's file
// manager on the Focus exclusion list.
class InstallManager {
public:
    // One panel of the default set: its name is the localization of
    // "launcher.install.panel." + key; items are link paths in order.
    struct DefaultPanel {
        QString key;
        bool isSub = false;
        QString parentKey;
        QStringList items;
    };

    // `folders`: the folder links of the "folders" panel (the user's Desktop and Downloads).
    explicit InstallManager(const InstalledApps& apps, QStringList folders = userDefaultFolders());

    static QStringList userDefaultFolders();

    // Seeds when the store created its file in this run; otherwise only re-adds the
    // file manager exclusion when the exclusion list is empty. Main thread.
    void installIfNeeded(DatabaseManager& store) const;
    void seedDefaults(DatabaseManager& store) const;

    // The default panels, with the installed applications found for each slot.
    QList<DefaultPanel> defaultPanels() const;

private:
    void insertPanels(DatabaseManager& store, const QList<DefaultPanel>& panels) const;
    void insertItems(DatabaseManager& store, const QStringList& paths, qint64 panelId) const;
    void addFileManagerExclusion(DatabaseManager& store) const;

    const InstalledApps& apps_;
    QStringList folders_;
};

} // namespace vl
