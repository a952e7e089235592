/*
 * Converts the screens and windows of a snapshot to compact JSON text and back. Both directions
 * run a generic list walker that calls one converter per record, and a record that cannot be
 * converted makes the whole list fail, so a caller gets the complete list or none. The record
 * converters share the rectangle helpers, and the key names in a writer must match those in its
 * reader. Nothing is kept between calls.
 */
#include "Store/SnapshotJson.h"

#include "Base/FileNameBytes.h"
#include "Store/JsonFields.h"
#include "Store/StoreLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace vl::SnapshotJson {

namespace {

// A rectangle at (10, 20) sized 300 by 200 becomes [[10,20],[300,200]]. JSON has no infinity or
// NaN; Qt writes null for them, which rectFromJson rejects, so such a rectangle is refused while
// encoding.
std::optional<QJsonArray> rectToJson(const QRectF& rect) {
    for (double v : {rect.x(), rect.y(), rect.width(), rect.height()})
        if (!std::isfinite(v)) return std::nullopt;
    return QJsonArray{QJsonArray{rect.x(), rect.y()}, QJsonArray{rect.width(), rect.height()}};
}

std::optional<QRectF> rectFromJson(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    const QJsonArray outer = value.toArray();
    if (outer.size() != 2 || !outer[0].isArray() || !outer[1].isArray()) return std::nullopt;
    const QJsonArray origin = outer[0].toArray();
    const QJsonArray size = outer[1].toArray();
    if (origin.size() != 2 || size.size() != 2) return std::nullopt;
    for (const QJsonArray& pair : {origin, size})
        for (const QJsonValue& v : pair)
            if (!v.isDouble()) return std::nullopt;
    return QRectF(origin[0].toDouble(), origin[1].toDouble(), size[0].toDouble(), size[1].toDouble());
}

// An empty list encodes as [], which decodes to an empty list again and so stays distinct from
// failure.
template <typename Record, typename Encode>
std::optional<QByteArray> encodeList(const QList<Record>& records, Encode encode) {
    QJsonArray array;
    for (const Record& record : records) {
        std::optional<QJsonObject> object = encode(record);
        if (!object) return std::nullopt;
        array.append(*object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// One element that is not an object, or that decode refuses, discards the records already
// gathered.
template <typename Record, typename Decode>
std::optional<QList<Record>> decodeList(const QByteArray& text, Decode decode) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<Record> records;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject()) return std::nullopt;
        std::optional<Record> record = decode(value.toObject());
        if (!record) return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

std::optional<QJsonObject> screenToJson(const ScreenInfo& screen) {
    const auto frame = rectToJson(screen.frame);
    if (!frame) return std::nullopt;
    return QJsonObject{
        {"screenIndex", screen.screenIndex}, {"frame", *frame}, {"isPrimary", screen.isPrimary}};
}

std::optional<ScreenInfo> screenFromJson(const QJsonObject& object) {
    const auto index = JsonFields::integer(object, "screenIndex");
    const auto frame = rectFromJson(object.value("frame"));
    const auto primary = JsonFields::boolean(object, "isPrimary");
    if (!index || !frame || !primary) return std::nullopt;
    // The values must follow the declaration order of ScreenInfo's fields.
    return ScreenInfo{*index, *frame, *primary};
}

std::optional<QJsonObject> windowToJson(const WindowSnapshot& window) {
    const auto frame = rectToJson(window.relativeFrame);
    if (!frame) return std::nullopt;
    QJsonObject object{{"bundleIdentifier", window.bundleIdentifier},
                       {"appName", window.appName},
                       {"relativeFrame", *frame},
                       {"screenIndex", window.screenIndex},
                       {"isMinimized", window.isMinimized},
                       {"projectPaths", QJsonArray::fromStringList(window.projectPaths)}};
    // The key is left out when there is no title, while an empty title is still written.
    if (window.title) object.insert("title", *window.title);
    if (window.isFront) object.insert("isFront", true); // absent in snapshots saved before it was kept
    return object;
}

std::optional<WindowSnapshot> windowFromJson(const QJsonObject& object) {
    const auto bundle = JsonFields::text(object, "bundleIdentifier");
    const auto appName = JsonFields::text(object, "appName");
    const auto frame = rectFromJson(object.value("relativeFrame"));
    const auto index = JsonFields::integer(object, "screenIndex");
    const auto minimized = JsonFields::boolean(object, "isMinimized");
    const auto title = JsonFields::optionalText(object, "title");
    const auto paths = JsonFields::textList(object, "projectPaths");
    if (!bundle || !appName || !frame || !index || !minimized || !title || !paths) return std::nullopt;
    // Read outside the check above: a missing or unusable flag counts as false instead of failing
    // the window.
    const bool front = JsonFields::boolean(object, "isFront").value_or(false);
    // A path holding a NUL is dropped alone, and the window stays. Of three paths whose second
    // holds a NUL, the first and third are kept in order.
    QStringList kept;
    for (const QString& path : *paths) {
        if (filenames::holdsNul(path))
            StoreLog::failure("Left out a snapshot's project path that holds a NUL byte");
        else
            kept.append(path);
    }
    // The identifier and the name are both strings and sit side by side, so swapping them here or
    // in the struct would still compile.
    return WindowSnapshot{*bundle, *appName, *frame, *index, *minimized, *title, kept, front};
}

} // namespace

std::optional<QByteArray> encodeScreens(const QList<ScreenInfo>& screens) {
    return encodeList(screens, screenToJson);
}
std::optional<QByteArray> encodeWindows(const QList<WindowSnapshot>& windows) {
    return encodeList(windows, windowToJson);
}
std::optional<QList<ScreenInfo>> decodeScreens(const QByteArray& text) {
    return decodeList<ScreenInfo>(text, screenFromJson);
}
std::optional<QList<WindowSnapshot>> decodeWindows(const QByteArray& text) {
    return decodeList<WindowSnapshot>(text, windowFromJson);
}

} // namespace vl::SnapshotJson
