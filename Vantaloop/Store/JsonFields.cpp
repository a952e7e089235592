/*
 * Reads single JSON values without converting between types: the string "5" is no integer and the
 * number 1 is no boolean. Each reader tests the type first, because Qt's own conversions quietly
 * return a default value for a value of another type.
 */
#include "Store/JsonFields.h"

#include <QJsonArray>

#include <cmath>

namespace vl::JsonFields {

std::optional<qint64> integer(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // 2^63 is the first double beyond the 64-bit range.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) >= 9223372036854775808.0)
        return std::nullopt;
    // The number is whole and in range here, so the cast is well defined: 3.0 gives 3, while 3.5
    // was refused above.
    return static_cast<qint64>(number);
}

std::optional<double> real(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble()) return std::nullopt;
    return value.toDouble();
}

std::optional<bool> boolean(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isBool()) return std::nullopt;
    return value.toBool();
}

std::optional<QString> text(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

std::optional<std::optional<QString>> optionalText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    // The inner none is wrapped on purpose, since a plain nullopt would tell the caller that the
    // type is wrong.
    if (value.isUndefined() || value.isNull()) return std::optional<QString>{};
    if (!value.isString()) return std::nullopt;
    return std::optional<QString>{value.toString()};
}

std::optional<QStringList> textList(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isArray()) return std::nullopt;
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        // One item of another type rejects the whole list, while an empty array gives an empty
        // list.
        if (!item.isString()) return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

} // namespace vl::JsonFields
