#pragma once

#include <QString>

#include <array>

namespace vl {

// The app's appearance, stored as its raw text under "appTheme".
enum class AppTheme { system, light, dark };

inline constexpr std::array<AppTheme, 3> allAppThemes{AppTheme::system, AppTheme::light, AppTheme::dark};

QString rawValue(AppTheme theme);
// "light" and "dark" (exactly); anything else, a missing value included, is system.
AppTheme appThemeFromRaw(const QString& raw);
QString title(AppTheme theme);

} // namespace vl
