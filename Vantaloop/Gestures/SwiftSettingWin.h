#pragma once

#include "Components/SettingsWindowHolder.h"

#include <optional>

namespace vl {

class SwiftSettingView;

// Holder of the gesture settings window. The status-bar menu opens it on its "mouse" tab; the
// launcher settings open it on the "keyboard" tab with the app's name as sub-tab, which makes the
// keyboard shortcut section start on its features tab. Showing it while it is open rebuilds its
// page for the asked tab and brings it to the front.
class SwiftSettingWin final : public SettingsWindowHolder {
public:
    static SwiftSettingWin& shared();

    void show(const QString& tab, const QString& subTab = {});
    // The keyboard tab with the keyboard shortcut section on its features tab.
    void showKeyboardFeatures();
    QString tab() const { return tab_; }
    SwiftSettingView* page() const;

private:
    SwiftSettingWin();
    QString tab_ = QStringLiteral("mouse");
    std::optional<QString> subTab_;
};

} // namespace vl
