/*
 * Ties the settings page to its window holder through a factory; shared() creates the single
 * instance on first use.
 */
#include "Focus/FocusSettingWin.h"

#include "Focus/FocusSettingView.h"

namespace vl {

FocusSettingWin::FocusSettingWin()
    : SettingsWindowHolder({}, "vantaloop.struct.feature.focus.title",
                           [](QWidget* parent) { return new FocusSettingView(parent); }) {}

FocusSettingWin& FocusSettingWin::shared() {
    static FocusSettingWin instance;
    return instance;
}

} // namespace vl
