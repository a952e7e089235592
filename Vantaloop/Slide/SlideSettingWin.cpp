#include "Slide/SlideSettingWin.h"

namespace vl {

SlideSettingWin::SlideSettingWin()
    : SettingsWindowHolder({}, "vantaloop.struct.feature.slide.title", [](QWidget* parent) {
          return makeEnableSwitchPage(parent, "vantaloop.struct.feature.slide.title", "slide", true,
                                      "SlideConfigChanged");
      }) {}

SlideSettingWin& SlideSettingWin::shared() {
    static SlideSettingWin instance;
    return instance;
}

} // namespace vl
