#pragma once

#include <QString>

#include <array>

namespace vl {

// The pages of the app settings window.
enum class SettingsTab { general, about };

inline constexpr std::array<SettingsTab, 2> allSettingsTabs{SettingsTab::general, SettingsTab::about};

QString rawValue(SettingsTab tab);
QString title(SettingsTab tab);
// The symbol of its sidebar row.
QString symbolName(SettingsTab tab);
// A raw value's tab; anything else is the general tab.
SettingsTab settingsTabFromRaw(const QString& raw);

} // namespace vl
