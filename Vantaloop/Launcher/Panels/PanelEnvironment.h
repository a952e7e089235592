#pragma once

#include "Base/NotificationCenter.h"
#include "Launcher/Appearance/LauncherTheme.h"
#include "Launcher/Panels/PanelHooks.h"

#include <QObject>

class QDialog;

namespace vl {

class DataManager;
class DatabaseManager;

// What every panel view and link tile of one launcher window shares: the launcher model, the
// store, the current theme and the hooks into the window and the editing side. The window's
// root view owns it for the life of the window and keeps its theme current.
class PanelEnvironment final : public QObject {
    Q_OBJECT
public:
    PanelEnvironment(DataManager& dataManager, DatabaseManager& store, LauncherTheme theme,
                     QObject* parent = nullptr);

    DataManager& dataManager() const { return dataManager_; }
    DatabaseManager& store() const { return store_; }
    const LauncherTheme& theme() const { return theme_; }
    // Replaces the theme and tells the views, which redraw with it.
    void setTheme(LauncherTheme theme);
    PanelHooks& hooks() { return hooks_; }
    const PanelHooks& hooks() const { return hooks_; }

    // Whether link names may wrap ("launcherLinkMultiLine"), read again on every
    // "LauncherThemeChanged".
    bool multiLineNames() const { return multiLineNames_; }
    void setMultiLineNames(bool multiLine);

    // The link spacing and tile padding from "launcherLinkIconSize", read when the theme changes.
    double linkSpacing() const { return linkSpacing_; }

    // Hides the launcher (when a window hook is set).
    void hideLauncher() const;
    void updateLayout(bool delayed) const;
    // Opens a folder through the hook, else through the launch service on a worker.
    void openFolder(const QString& folder) const;
    // Keeps clicks outside the launcher window from hiding it while the dialog is up.
    void trackDialog(QDialog* dialog) const;

signals:
    void themeChanged();
    void multiLineNamesChanged();

private:
    DataManager& dataManager_;
    DatabaseManager& store_;
    LauncherTheme theme_;
    PanelHooks hooks_;
    bool multiLineNames_ = true;
    double linkSpacing_ = 5;
    Observation themeObservation_;
};

} // namespace vl
