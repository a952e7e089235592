#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Strict readers of one key of a JSON object: none when the key is missing or of
// another JSON type. Used by the snapshot columns and the record JSON forms.
namespace vl::JsonFields {

// A JSON number without a fraction that fits 64 bits.
std::optional<qint64> integer(const QJsonObject& object, const QString& key);
std::optional<double> real(const QJsonObject& object, const QString& key);
std::optional<bool> boolean(const QJsonObject& object, const QString& key);
std::optional<QString> text(const QJsonObject& object, const QString& key);
// Outer none: present with a wrong type; inner none: missing or null.
std::optional<std::optional<QString>> optionalText(const QJsonObject& object, const QString& key);
std::optional<QStringList> textList(const QJsonObject& object, const QString& key);

} // namespace vl::JsonFields
