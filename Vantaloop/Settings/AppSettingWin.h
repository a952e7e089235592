#pragma once

#include "Components/SettingsWindowHolder.h"

namespace vl {

// Holder of the app settings window (general and about pages).
class AppSettingWin final : public SettingsWindowHolder {
public:
    static AppSettingWin& shared();

    // tab: "general" or "about"; empty keeps the page last shown.
    void show(const QString& tab = {});
    QString tab() const { return tab_; }

private:
    AppSettingWin();
    QString tab_ = QStringLiteral("general");
};

} // namespace vl
