#pragma once

#include <QString>

#include <array>
#include <optional>

namespace vl {

// The overlay's texture; stored as its raw text under "focusStyle".
enum class FocusStyle { clean, dot, grain };
// The overlay's colour fill; stored as its raw text under "focusColor".
enum class FocusColor { solid, staticGradient, dynamicGradient };
// What Focus hides of the desktop's panels; stored as its number under "focusSystemUI".
enum class FocusSystemUI { showAll = 0, hideMenuBar = 1, hideDock = 2, hideBoth = 3 };

inline constexpr std::array<FocusStyle, 3> allFocusStyles{FocusStyle::clean, FocusStyle::dot,
                                                          FocusStyle::grain};
inline constexpr std::array<FocusColor, 3> allFocusColors{FocusColor::solid, FocusColor::staticGradient,
                                                          FocusColor::dynamicGradient};
inline constexpr std::array<FocusSystemUI, 4> allFocusSystemUIs{
    FocusSystemUI::showAll, FocusSystemUI::hideMenuBar, FocusSystemUI::hideDock, FocusSystemUI::hideBoth};

QString rawValue(FocusStyle style);
QString rawValue(FocusColor color);
int rawValue(FocusSystemUI mode);
// Nothing for a text or number that names no case.
std::optional<FocusStyle> focusStyleFromRaw(const QString& raw);
std::optional<FocusColor> focusColorFromRaw(const QString& raw);
std::optional<FocusSystemUI> focusSystemUIFromRaw(qint64 raw);

// The localization key of each case's title, and the localized title.
QString titleKey(FocusStyle style);
QString titleKey(FocusColor color);
QString titleKey(FocusSystemUI mode);
QString title(FocusStyle style);
QString title(FocusColor color);
QString title(FocusSystemUI mode);

} // namespace vl
