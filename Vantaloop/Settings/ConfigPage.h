#pragma once

#include "Base/Clock.h"
#include "Services/AppIcon.h"
#include "Settings/OnboardingHooks.h"

#include <QWidget>

#include <functional>

namespace vl {

class CommonButton;
class IconPicker;
class SettingRow;
class SwitchToggle;

// The last page of onboarding: the desktop check (asked again every second), launch at
// login and the app icon, and the launch button that ends onboarding.
class ConfigPage final : public QWidget {
    Q_OBJECT
public:
    ConfigPage(const OnboardingHooks& hooks, std::function<void()> onComplete, QWidget* parent = nullptr);

    bool hasPermission() const { return hasPermission_; }
    bool isStartupEnabled() const;
    void setStartupEnabled(bool on);
    AppIcon selectedIcon() const { return selectedIcon_; }

    // Reads the desktop check into the permission row.
    void refreshPermission();
    // The launch button: starts the app when the desktop check passes, else says why not.
    void launch();
    void selectIcon(const AppIcon& icon);

    SettingRow* permissionRow() const { return permissionRow_; }
    CommonButton* launchButton() const { return launch_; }
    IconPicker* iconPicker() const { return picker_; }

private:
    const OnboardingHooks& hooks_;
    std::function<void()> onComplete_;
    bool hasPermission_ = false;
    AppIcon selectedIcon_;
    SettingRow* permissionRow_;
    QWidget* permissionControl_;
    CommonButton* openHelp_;
    SwitchToggle* startup_;
    IconPicker* picker_;
    CommonButton* launch_;
    TimerHandle poll_;
};

} // namespace vl
