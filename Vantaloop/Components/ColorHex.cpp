/*
 * Parses three- or six-digit hexadecimal colour text; the length picks the format, and only the
 * leading run of valid digits supplies the value.
 */
#include "Components/ColorHex.h"

namespace vl {

std::optional<QColor> colorFromHex(const QString& text) {
    QString digits = text.trimmed();
    digits.remove(QLatin1Char('#'));
    if (digits.size() != 6 && digits.size() != 3) return std::nullopt;
    // Scans like a hexadecimal scanner: the longest run of digits from the start.
    qsizetype end = 0;
    while (end < digits.size() && QStringLiteral("0123456789abcdefABCDEF").contains(digits[end]))
        ++end;
    if (end == 0) return std::nullopt;
    bool ok = false;
    // A short run is not padded: "12zzzz" yields 0x12, so red and green are 0 and blue is 18.
    const uint value = digits.left(end).toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    QColor color;
    // Three digits hold 4 bits per channel, hence the division by 15: "F80" gives 1, 8/15 and 0.
    if (digits.size() == 6)
        color.setRgbF(float((value >> 16) & 0xFF) / 255.f, float((value >> 8) & 0xFF) / 255.f,
                      float(value & 0xFF) / 255.f);
    else
        color.setRgbF(float((value >> 8) & 0xF) / 15.f, float((value >> 4) & 0xF) / 15.f,
                      float(value & 0xF) / 15.f);
    return color;
}

} // namespace vl
