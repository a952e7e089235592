#include "Launcher/Panels/PanelEnvironment.h"

#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LaunchManager.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Panels/PanelGeometry.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <utility>

namespace vl {

PanelEnvironment::PanelEnvironment(DataManager& dataManager, DatabaseManager& store, LauncherTheme theme,
                                   QObject* parent)
    : QObject(parent), dataManager_(dataManager), store_(store), theme_(std::move(theme)),
      multiLineNames_(readLinkMultiLine()), linkSpacing_(panelgeometry::readLinkSpacing()) {
    themeObservation_ = NotificationCenter::shared().observe(
        QStringLiteral("LauncherThemeChanged"), [this](const QVariantMap&) {
            linkSpacing_ = panelgeometry::readLinkSpacing();
            setMultiLineNames(readLinkMultiLine());
        });
}

void PanelEnvironment::setMultiLineNames(bool multiLine) {
    if (multiLine == multiLineNames_) return;
    multiLineNames_ = multiLine;
    emit multiLineNamesChanged();
}

void PanelEnvironment::setTheme(LauncherTheme theme) {
    theme_ = std::move(theme);
    linkSpacing_ = panelgeometry::readLinkSpacing();
    emit themeChanged();
}

void PanelEnvironment::hideLauncher() const {
    if (hooks_.hideLauncher) hooks_.hideLauncher();
}

void PanelEnvironment::updateLayout(bool delayed) const {
    if (hooks_.updateLayout) hooks_.updateLayout(delayed);
}

void PanelEnvironment::openFolder(const QString& folder) const {
    if (hooks_.openFolder) {
        hooks_.openFolder(folder);
        return;
    }
    // Started and left alone: the opener holds nothing while it runs; its answer is ignored.
    LaunchManager::shared().openPath(folder, LinkType::folder, {});
}

void PanelEnvironment::trackDialog(QDialog* dialog) const {
    QPointer<DataManager> model(&dataManager_);
    model->setDialogShowing(true);
    // Once per sheet: the deletion that follows an answer must not clear the flag of a sheet
    // opened since.
    const auto gone = [model, answered = std::make_shared<bool>(false)] {
        if (std::exchange(*answered, true)) return;
        if (model) model->setDialogShowing(false);
    };
    connect(dialog, &QDialog::finished, dialog, gone);
    // A sheet torn down with the launcher's window never finishes: left up, the flag kept Escape
    // and clicks outside from hiding the launcher from then on.
    connect(dialog, &QObject::destroyed, &dataManager_, gone);
}

} // namespace vl
