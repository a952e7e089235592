/*
 * Converts the option enums to and from their stored values and to localized titles. Parsing goes
 * through the same rawValue() functions as writing, so for style and color the two directions
 * cannot drift apart. A title is found by building a translation key from the enum value and
 * localizing it.
 */
#include "Focus/FocusTypes.h"

#include "Base/Localization.h"

namespace vl {

// These strings are what settings hold; changing one makes values already stored unreadable to
// focusStyleFromRaw().
QString rawValue(FocusStyle style) {
    switch (style) {
    case FocusStyle::clean:
        return QStringLiteral("Clean");
    case FocusStyle::dot:
        return QStringLiteral("Dot");
    case FocusStyle::grain:
        return QStringLiteral("Grain");
    }
    return {};
}

QString rawValue(FocusColor color) {
    switch (color) {
    case FocusColor::solid:
        return QStringLiteral("Solid");
    case FocusColor::staticGradient:
        return QStringLiteral("StaticGradient");
    case FocusColor::dynamicGradient:
        return QStringLiteral("DynamicGradient");
    }
    return {};
}

int rawValue(FocusSystemUI mode) {
    return int(mode);
}

// The match is exact and case-sensitive: "Dot" is found, "dot" gives nullopt.
std::optional<FocusStyle> focusStyleFromRaw(const QString& raw) {
    for (FocusStyle style : allFocusStyles)
        if (rawValue(style) == raw) return style;
    return std::nullopt;
}

std::optional<FocusColor> focusColorFromRaw(const QString& raw) {
    for (FocusColor color : allFocusColors)
        if (rawValue(color) == raw) return color;
    return std::nullopt;
}

std::optional<FocusSystemUI> focusSystemUIFromRaw(qint64 raw) {
    // Checked on the 64-bit value before the cast, so 4 or a huge number is rejected rather than
    // converted.
    if (raw < 0 || raw > 3) return std::nullopt;
    return FocusSystemUI(raw);
}

// Dot gives "focus.settings.style.dot".
QString titleKey(FocusStyle style) {
    return "focus.settings.style." + rawValue(style).toLower();
}

// Spelled out because these keys keep an inner capital, which lowercasing "StaticGradient" would
// lose.
QString titleKey(FocusColor color) {
    switch (color) {
    case FocusColor::solid:
        return QStringLiteral("focus.settings.color.solid");
    case FocusColor::staticGradient:
        return QStringLiteral("focus.settings.color.staticGradient");
    case FocusColor::dynamicGradient:
        return QStringLiteral("focus.settings.color.dynamicGradient");
    }
    return {};
}

QString titleKey(FocusSystemUI mode) {
    switch (mode) {
    case FocusSystemUI::showAll:
        return QStringLiteral("focus.settings.systemui.showAll");
    case FocusSystemUI::hideMenuBar:
        return QStringLiteral("focus.settings.systemui.hideMenuBar");
    case FocusSystemUI::hideDock:
        return QStringLiteral("focus.settings.systemui.hideDock");
    case FocusSystemUI::hideBoth:
        return QStringLiteral("focus.settings.systemui.hideBoth");
    }
    return {};
}

QString title(FocusStyle style) {
    return localized(titleKey(style));
}
QString title(FocusColor color) {
    return localized(titleKey(color));
}
QString title(FocusSystemUI mode) {
    return localized(titleKey(mode));
}

} // namespace vl
