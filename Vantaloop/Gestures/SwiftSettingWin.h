#pragma once

#include "Components/SettingsWindowHolder.h"

namespace vl {

// Holder of the gesture settings window, opened on its "keyboard" or "mouse" tab.
class SwiftSettingWin final : public SettingsWindowHolder {
public:
    static SwiftSettingWin& shared();

    void show(const QString& tab, const QString& subTab = {});
    QString tab() const { return tab_; }

private:
    SwiftSettingWin();
    QString tab_ = QStringLiteral("mouse");
};

} // namespace vl
