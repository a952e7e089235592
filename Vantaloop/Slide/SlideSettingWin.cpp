/*
 * Creates one settings window holder on the first shared() call, with a factory that builds the
 * view under a given parent.
 */
#include "Slide/SlideSettingWin.h"

#include "Slide/SlideSettingView.h"

namespace vl {

SlideSettingWin::SlideSettingWin()
    : SettingsWindowHolder({}, "vantaloop.struct.feature.slide.title",
                           [](QWidget* parent) { return new SlideSettingView(parent); }) {}

SlideSettingWin& SlideSettingWin::shared() {
    static SlideSettingWin instance;
    return instance;
}

} // namespace vl
