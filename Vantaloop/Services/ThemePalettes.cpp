/*
 * Builds the two palettes the application switches between. lightPalette and darkPalette fill the
 * same set of colours, and build maps these to palette roles, deriving the visited link and the
 * disabled look by one rule for both. Nothing is kept between calls.
 */
#include "Services/ThemePalettes.h"

#include <QColor>

namespace vl {

namespace {

// The palettes below fill these fields with designated initializers, which must follow the
// declaration order. A field left out there would be an invalid QColor, so a new one needs a value
// in both palettes.
struct Colors {
    QColor window, windowText, base, alternateBase, text, button, buttonText, highlight, highlightedText,
        link, toolTipBase, toolTipText, placeholder, mid, dark, light, shadow, disabledText;
};

QPalette build(const Colors& c) {
    QPalette p;
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.windowText);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::AlternateBase, c.alternateBase);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.buttonText);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, c.highlightedText);
    p.setColor(QPalette::Link, c.link);
    // darker(120) divides the HSV value by 1.2: the light palette's link has value 0xD6, or 214,
    // and its visited link about 178.
    p.setColor(QPalette::LinkVisited, c.link.darker(120));
    p.setColor(QPalette::ToolTipBase, c.toolTipBase);
    p.setColor(QPalette::ToolTipText, c.toolTipText);
    p.setColor(QPalette::PlaceholderText, c.placeholder);
    p.setColor(QPalette::Light, c.light);
    p.setColor(QPalette::Midlight, c.light);
    p.setColor(QPalette::Mid, c.mid);
    p.setColor(QPalette::Dark, c.dark);
    p.setColor(QPalette::Shadow, c.shadow);
    // The calls above set a role for all colour groups at once, so the overrides for single groups
    // must come after them or be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, c.mid);
    p.setColor(QPalette::Inactive, QPalette::Highlight, c.highlight);
    return p;
}

} // namespace

// A fourth number is alpha: 0x80 leaves the placeholder about half opaque and 0x60 the disabled
// text about 38%, so both fade towards the background they are drawn on.
QPalette lightPalette() {
    return build({
        .window = QColor(0xF4, 0xF5, 0xF7),
        .windowText = QColor(0x1D, 0x1F, 0x24),
        .base = QColor(0xFF, 0xFF, 0xFF),
        .alternateBase = QColor(0xEE, 0xF0, 0xF3),
        .text = QColor(0x1D, 0x1F, 0x24),
        .button = QColor(0xFA, 0xFA, 0xFB),
        .buttonText = QColor(0x1D, 0x1F, 0x24),
        .highlight = QColor(0x2F, 0x6F, 0xEB),
        .highlightedText = Qt::white,
        .link = QColor(0x1F, 0x5F, 0xD6),
        .toolTipBase = QColor(0xFF, 0xFF, 0xFF),
        .toolTipText = QColor(0x1D, 0x1F, 0x24),
        .placeholder = QColor(0x1D, 0x1F, 0x24, 0x80),
        .mid = QColor(0xC4, 0xC8, 0xCF),
        .dark = QColor(0x9A, 0xA0, 0xA9),
        .light = Qt::white,
        .shadow = QColor(0, 0, 0, 0x50),
        .disabledText = QColor(0x1D, 0x1F, 0x24, 0x60),
    });
}

// Base is darker than Window here but lighter in the light palette; Button is lighter than Window
// in both.
QPalette darkPalette() {
    return build({
        .window = QColor(0x1F, 0x21, 0x26),
        .windowText = QColor(0xE8, 0xEA, 0xED),
        .base = QColor(0x17, 0x19, 0x1D),
        .alternateBase = QColor(0x26, 0x29, 0x2F),
        .text = QColor(0xE8, 0xEA, 0xED),
        .button = QColor(0x2B, 0x2E, 0x35),
        .buttonText = QColor(0xE8, 0xEA, 0xED),
        .highlight = QColor(0x3D, 0x7F, 0xF5),
        .highlightedText = Qt::white,
        .link = QColor(0x6C, 0xA0, 0xFF),
        .toolTipBase = QColor(0x2B, 0x2E, 0x35),
        .toolTipText = QColor(0xE8, 0xEA, 0xED),
        .placeholder = QColor(0xE8, 0xEA, 0xED, 0x80),
        .mid = QColor(0x45, 0x49, 0x52),
        .dark = QColor(0x12, 0x13, 0x16),
        .light = QColor(0x3A, 0x3E, 0x46),
        .shadow = QColor(0, 0, 0, 0xA0),
        .disabledText = QColor(0xE8, 0xEA, 0xED, 0x60),
    });
}

} // namespace vl
