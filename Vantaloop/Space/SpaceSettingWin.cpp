/*
 * Keeps one holder, constructed at its first use, whose settings window shows a SpaceSettingView
 * built on the shared SpaceManager.
 */
#include "Space/SpaceSettingWin.h"

#include "Space/SpaceManager.h"
#include "Space/SpaceSettingView.h"

namespace vl {

SpaceSettingWin::SpaceSettingWin()
    : SettingsWindowHolder({}, "vantaloop.struct.feature.space.title", [](QWidget* parent) {
          return new SpaceSettingView(SpaceManager::shared(), parent);
      }) {}

SpaceSettingWin& SpaceSettingWin::shared() {
    static SpaceSettingWin instance;
    return instance;
}

} // namespace vl
