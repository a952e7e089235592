#pragma once

#include "Base/NotificationCenter.h"
#include "Services/AppTheme.h"

#include <QWidget>

class QPushButton;

namespace vl {

class IconPicker;
class SettingRow;
class SwitchToggle;

// The General page of the app settings: language, theme, launch at login, the daily update
// check and the app icon. Every change takes effect at once.
class GeneralPage final : public QWidget {
    Q_OBJECT
public:
    explicit GeneralPage(QWidget* parent = nullptr);

    void selectLanguage(const QString& code);
    void selectTheme(AppTheme theme);
    void setLaunchAtLogin(bool on);
    void setAutoCheckUpdate(bool on);

    AppTheme theme() const { return theme_; }
    QPushButton* languageMenu() const { return languageMenu_; }
    QPushButton* themeMenu() const { return themeMenu_; }
    SwitchToggle* launchAtLoginSwitch() const { return launchAtLogin_; }
    SwitchToggle* autoCheckUpdateSwitch() const { return autoCheckUpdate_; }
    SettingRow* autoCheckUpdateRow() const { return autoCheckUpdateRow_; }
    IconPicker* iconPicker() const { return picker_; }

private:
    void reloadTheme();

    AppTheme theme_;
    QPushButton* languageMenu_;
    QPushButton* themeMenu_;
    SwitchToggle* launchAtLogin_;
    SwitchToggle* autoCheckUpdate_;
    SettingRow* autoCheckUpdateRow_;
    IconPicker* picker_;
    Observation themeObservation_;
};

} // namespace vl
