#pragma once

#include <QString>

#include <array>

namespace vl {

// The pages of the app settings window.
enum class SettingsTab { general, about };

inline constexpr std::array<SettingsTab, 2> allSettingsTabs{SettingsTab::general, SettingsTab::about};

QString rawValue(SettingsTab tab);
QString title(SettingsTab tab);

} // namespace vl
