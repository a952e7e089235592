#include "Updater/UpdateDialogWin.h"

#include "Base/Localization.h"
#include "Updater/UpdateManager.h"

#include <QLabel>

namespace vl {

UpdateDialogWin::UpdateDialogWin()
    : SettingsWindowHolder("UpdateDialog", "vantaloop.statusbar.menu.check_update", [](QWidget* parent) {
          auto* label = new QLabel(localized(UpdateManager::shared().stateKey()), parent);
          label->setTextFormat(Qt::PlainText);
          QObject::connect(&UpdateManager::shared(), &UpdateManager::stateChanged, label,
                           [label] { label->setText(localized(UpdateManager::shared().stateKey())); });
          return label;
      }) {}

UpdateDialogWin& UpdateDialogWin::shared() {
    static UpdateDialogWin instance;
    return instance;
}

} // namespace vl
