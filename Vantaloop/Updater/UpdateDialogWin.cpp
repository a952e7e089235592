/*
 * Gives the shared settings window holder its update page, a view tied to the shared
 * UpdateManager. Each show() goes through the holder first and then sets the title again in the
 * current language, with the application's name filled in.
 */
#include "Updater/UpdateDialogWin.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Updater/UpdateDialogView.h"
#include "Updater/UpdateManager.h"

namespace vl {

UpdateDialogWin::UpdateDialogWin()
    : SettingsWindowHolder("UpdateDialog", "vantaloop.updatedialog.window.title", [](QWidget* parent) {
          return new UpdateDialogView(UpdateManager::shared(), parent);
      }) {}

UpdateDialogWin& UpdateDialogWin::shared() {
    static UpdateDialogWin instance;
    return instance;
}

void UpdateDialogWin::show() {
    SettingsWindowHolder::show();
    if (QWidget* w = window())
        w->setWindowTitle(localized("vantaloop.updatedialog.window.title").arg(AppIdentity::appName()));
}

} // namespace vl
