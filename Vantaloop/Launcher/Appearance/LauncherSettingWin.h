#pragma once

#include "Components/SettingsWindowHolder.h"
#include "Launcher/Appearance/LauncherSettingModel.h"

namespace vl {

class LauncherSettingView;

// Holder of the launcher settings window. Showing it again brings the one window forward, also
// when it was minimised or hidden; closing it hides the launcher window.
class LauncherSettingWin final : public SettingsWindowHolder {
public:
    static LauncherSettingWin& shared();

    void show();
    LauncherSettingView* page() const;
    // How the page reaches the launcher window (tests put their own in).
    void setHooks(LauncherSettingModel::Hooks hooks) { hooks_ = std::move(hooks); }

protected:
    void windowWillClose() override;
    void prepareWindow(QWidget* window) override;

private:
    LauncherSettingWin();
    // Moves the window beside the launcher it previews, so neither covers the other.
    void placeBesideLauncher();

    LauncherSettingModel::Hooks hooks_;
    bool followsLauncher_ = false;
};

} // namespace vl
