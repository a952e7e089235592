/*
 * Turns whole records into JSON objects and back. Each reader first reads the fields on their own,
 * then rejects the record if a required one is missing or of the wrong type, and only after that
 * dereferences the values. How an unknown enum number is treated differs by record: it rejects a
 * link, but falls back to a default in a shortcut or a space. The screens and windows of a space
 * pass through the text form of SnapshotJson in both directions.
 */
#include "Store/RecordJson.h"

#include "Store/JsonFields.h"
#include "Store/SnapshotJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vl::RecordJson {

using namespace JsonFields;

namespace {

// Optional numbers: outer none when present with a wrong type, inner none when absent.
template <typename T, typename Read>
std::optional<std::optional<T>> optionalNumber(const QJsonObject& object, const QString& key, Read read) {
    // A missing key and a null both count as absent, which fits toJson leaving the key out. For
    // "panelWidth", a missing key gives an inner none, 250 gives 250, and the string "250" gives
    // the outer none that rejects the panel.
    if (!object.contains(key) || object.value(key).isNull()) return std::optional<T>{};
    const auto value = read(object, key);
    if (!value) return std::nullopt;
    return std::optional<T>{*value};
}

// The encoders return JSON text; parsing it again lets it nest as a real array instead of a quoted
// string. No text, or text that is not an array, becomes an empty array.
QJsonArray arrayOf(const std::optional<QByteArray>& text) {
    return text ? QJsonDocument::fromJson(*text).array() : QJsonArray{};
}

} // namespace

QJsonObject toJson(const PanelTable& panel) {
    QJsonObject object{{"id", panel.id},
                       {"name", panel.name},
                       {"isSub", panel.isSub},
                       {"orderIndex", panel.orderIndex},
                       {"isVisible", panel.isVisible}};
    if (panel.parentId) object.insert("parentId", *panel.parentId);
    if (panel.panelWidth) object.insert("panelWidth", *panel.panelWidth);
    return object;
}

QJsonObject toJson(const LinkTable& link) {
    QJsonObject object{{"id", link.id},
                       {"path", link.path},
                       {"panelId", link.panelId},
                       {"orderIndex", link.orderIndex},
                       {"linkType", rawValue(link.linkType)},
                       {"keepAlive", link.keepAlive},
                       {"isMobileMode", link.isMobileMode},
                       {"showInMenuBar", link.showInMenuBar},
                       {"isPinned", link.isPinned},
                       {"useProxy", link.useProxy},
                       {"zoom", link.zoom},
                       {"isVisible", link.isVisible}};
    if (link.title) object.insert("title", *link.title);
    if (link.windowState) object.insert("windowState", *link.windowState);
    return object;
}

QJsonObject toJson(const LinkShortcut& shortcut) {
    // QJsonValue has no constructor for unsigned 64-bit numbers, so the flags go in as signed
    // ones.
    return QJsonObject{{"keyCode", static_cast<qint32>(shortcut.keyCode)},
                       {"flags", static_cast<qint64>(shortcut.flags)},
                       {"linkType", rawValue(shortcut.linkType)}};
}

QJsonObject toJson(const SpaceTable& space) {
    return QJsonObject{{"id", space.id},
                       {"name", space.name},
                       {"orderIndex", space.orderIndex},
                       {"focus", rawValue(space.focus)},
                       {"version", space.version},
                       {"screens", arrayOf(SnapshotJson::encodeScreens(space.screens))},
                       {"windows", arrayOf(SnapshotJson::encodeWindows(space.windows))}};
}

std::optional<PanelTable> panelFromJson(const QJsonObject& object) {
    const auto id = integer(object, "id");
    const auto name = text(object, "name");
    const auto isSub = boolean(object, "isSub");
    const auto parentId = optionalNumber<qint64>(object, "parentId", integer);
    const auto order = integer(object, "orderIndex");
    const auto width = optionalNumber<double>(object, "panelWidth", real);
    const auto visible = boolean(object, "isVisible");
    // The test looks at the outer optionals only, so an absent parentId or panelWidth passes and
    // arrives in the record as none.
    if (!id || !name || !isSub || !parentId || !order || !width || !visible) return std::nullopt;
    // The values are assigned by position and must follow the field order of PanelTable.
    return PanelTable{*id, *name, *isSub, *parentId, *order, *width, *visible};
}

std::optional<LinkTable> linkFromJson(const QJsonObject& object) {
    const auto id = integer(object, "id");
    const auto path = text(object, "path");
    const auto panelId = integer(object, "panelId");
    const auto order = integer(object, "orderIndex");
    const auto type = integer(object, "linkType");
    const auto title = optionalText(object, "title");
    const auto windowState = optionalText(object, "windowState");
    const auto keepAlive = boolean(object, "keepAlive");
    const auto mobile = boolean(object, "isMobileMode");
    const auto menuBar = boolean(object, "showInMenuBar");
    const auto pinned = boolean(object, "isPinned");
    const auto proxy = boolean(object, "useProxy");
    const auto zoom = real(object, "zoom");
    const auto visible = boolean(object, "isVisible");
    if (!id || !path || !panelId || !order || !type || !title || !windowState || !keepAlive || !mobile ||
        !menuBar || !pinned || !proxy || !zoom || !visible)
        return std::nullopt;
    // Strict on purpose of the check below: a link type of 7 rejects the link, where
    // linkTypeFromStored would read it as an application.
    const auto linkType = linkTypeFromRaw(*type);
    if (!linkType) return std::nullopt;
    // Positional again, with five booleans in a row: swapping two of them, or reordering the
    // fields of LinkTable, would still compile and mix up the settings.
    return LinkTable{*id,        *path,   *panelId, *order,  *linkType, *title, *windowState,
                     *keepAlive, *mobile, *menuBar, *pinned, *proxy,    *zoom,  *visible};
}

std::optional<LinkShortcut> shortcutFromJson(const QJsonObject& object) {
    const auto keyCode = integer(object, "keyCode");
    const auto flags = integer(object, "flags");
    const auto type = integer(object, "linkType");
    // The range is checked before the casts, which would otherwise wrap: a key code of 65536 would
    // become 0, a different key, and negative flags a huge number.
    if (!keyCode || !flags || !type || *keyCode < 0 || *keyCode > 0xFFFF || *flags < 0) return std::nullopt;
    return LinkShortcut{static_cast<quint16>(*keyCode), static_cast<quint64>(*flags),
                        linkTypeFromStored(*type)};
}

std::optional<SpaceTable> spaceFromJson(const QJsonObject& object) {
    const auto id = integer(object, "id");
    const auto name = text(object, "name");
    const auto order = integer(object, "orderIndex");
    // toArray turns a value of another type into an empty array, so without this check a space
    // lacking "screens" would be read as one that has none.
    if (!id || !name || !order || !object.value("screens").isArray() || !object.value("windows").isArray())
        return std::nullopt;
    // The decoders are handed JSON text, so the nested arrays are written out again as compact
    // bytes.
    const auto screens = SnapshotJson::decodeScreens(
        QJsonDocument(object.value("screens").toArray()).toJson(QJsonDocument::Compact));
    const auto windows = SnapshotJson::decodeWindows(
        QJsonDocument(object.value("windows").toArray()).toJson(QJsonDocument::Compact));
    // If either list fails to decode, the whole space is rejected rather than returned with half
    // its layout.
    if (!screens || !windows) return std::nullopt;
    // A focus of the wrong type and one with an unknown number both end as keep, and neither
    // rejects the space.
    const auto focus = integer(object, "focus");
    const SpaceFocusMode mode =
        focus ? spaceFocusModeFromRaw(*focus).value_or(SpaceFocusMode::keep) : SpaceFocusMode::keep;
    return SpaceTable{*id, *name, *order, mode, integer(object, "version").value_or(1), *screens, *windows};
}

} // namespace vl::RecordJson
