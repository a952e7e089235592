#include "Magnet/MagnetSettingWin.h"

#include "Magnet/MagnetSettingView.h"

#include <QLayout>

namespace vl {

MagnetSettingWin::MagnetSettingWin()
    : SettingsWindowHolder({}, "vantaloop.struct.feature.magnet.title", [](QWidget* window) {
          // The page brings its own margins and fixes the window's width.
          if (window->layout()) window->layout()->setContentsMargins(0, 0, 0, 0);
          return new MagnetSettingView(window);
      }) {}

MagnetSettingWin& MagnetSettingWin::shared() {
    static MagnetSettingWin instance;
    return instance;
}

} // namespace vl
