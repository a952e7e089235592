#include "Updater/UpdateDialogWin.h"

#include "Base/Localization.h"
#include "Updater/UpdateManager.h"

#include <QLabel>

namespace vl {

UpdateDialogWin::UpdateDialogWin()
    : SettingsWindowHolder("UpdateDialog", "vantaloop.statusbar.menu.check_update", [](QWidget* parent) {
          auto* label = new QLabel(parent);
          label->setTextFormat(Qt::PlainText);
          return label;
      }) {}

UpdateDialogWin& UpdateDialogWin::shared() {
    static UpdateDialogWin instance;
    return instance;
}

} // namespace vl
