#pragma once

#include "Launcher/Panels/FileFolderDialog.h"
#include "Store/PanelTable.h"

#include <QString>

#include <functional>

namespace vl {

class DataManager;
class DatabaseManager;

// What the panel and sub-panel menus change in the store and the model. A store write that
// fails is shown to the user with the panel's name.
class PanelActions {
public:
    PanelActions(DataManager& model, DatabaseManager& store,
                 std::function<void(bool delayed)> updateLayout = {});

    void toggleVisibility(const PanelTable& panel);
    void confirmRename(const PanelTable& panel, const QString& name);
    void confirmAddSubPanel(const PanelTable& parent, const QString& name);
    void addPathLink(FileFolderDialogMode mode, const QString& path, qint64 panelId);
    // Asks first; the panel, its sub-panels and all their links go.
    void remove(const PanelTable& panel);
    // Without asking (the alert's confirm button).
    void removeConfirmed(const PanelTable& panel);

private:
    static void removePanel(DataManager& model, DatabaseManager& store, const PanelTable& panel);
    static void reportFailure(const char* key, const QString& panelName);
    void republishPanels();

    DataManager& model_;
    DatabaseManager& store_;
    std::function<void(bool)> updateLayout_;
};

} // namespace vl
