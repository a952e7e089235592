#include "Focus/FocusSettingWin.h"

namespace vl {

FocusSettingWin::FocusSettingWin()
    : SettingsWindowHolder({}, "vantaloop.struct.feature.focus.title", [](QWidget* parent) {
          return makeEnableSwitchPage(parent, "vantaloop.struct.feature.focus.title", "focus", false,
                                      "FocusConfigChanged");
      }) {}

FocusSettingWin& FocusSettingWin::shared() {
    static FocusSettingWin instance;
    return instance;
}

} // namespace vl
