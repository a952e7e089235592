/*
 * Parses short hex text into a colour by gathering its leading hex digits into one number and
 * splitting that into three channels; the text's length, not the digit count, picks the split.
 */
#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace vl {

// An opaque sRGB colour from "#RRGGBB" or "#RGB" text (every "#" removed, outer
// whitespace trimmed); nothing for other lengths or when no hex number starts the text.
inline std::optional<QColor> colorFromHex(const QString& text) {
    QString hex = text.trimmed();
    hex.remove(QLatin1Char('#'));
    if (hex.size() != 6 && hex.size() != 3) return std::nullopt;
    qsizetype pos = 0;
    // Skips a "0x" prefix, which still counts towards the length: "0x00FF" reads as 255 in the
    // six-character form and gives pure blue.
    if (hex.size() > 2 && hex[0] == QLatin1Char('0') && (hex[1] == QLatin1Char('x') || hex[1] == QLatin1Char('X'))) pos = 2;
    quint64 value = 0;
    qsizetype digits = 0;
    for (; pos < hex.size(); ++pos, ++digits) {
        const char16_t c = hex[pos].unicode();
        const int digit = (c >= u'0' && c <= u'9')   ? c - u'0'
                          : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                          : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                     : -1;
        // Keeps what was read so far: "12G456" yields 0x12, so only blue is set, at 18/255.
        if (digit < 0) break;
        value = value * 16 + static_cast<quint64>(digit);
    }
    if (digits == 0) return std::nullopt;
    if (hex.size() == 6)
        return QColor::fromRgbF(static_cast<float>(((value >> 16) & 0xFF) / 255.0), static_cast<float>(((value >> 8) & 0xFF) / 255.0),
                                static_cast<float>((value & 0xFF) / 255.0), 1.0f);
    // Dividing by 15 equals doubling the digit: 8/15 is 0x88/255.
    return QColor::fromRgbF(static_cast<float>(((value >> 8) & 0xF) / 15.0), static_cast<float>(((value >> 4) & 0xF) / 15.0),
                            static_cast<float>((value & 0xF) / 15.0), 1.0f);
}

} // namespace vl
