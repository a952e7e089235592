#pragma once

#include "Store/LinkShortcut.h"
#include "Store/LinkTable.h"
#include "Store/PanelTable.h"
#include "Store/SpaceTable.h"

#include <QJsonObject>

#include <optional>

// JSON object forms of the whole records, keyed by their field names. No table or file
// holds records in this form; optional fields are left out when absent.
namespace vl::RecordJson {

QJsonObject toJson(const PanelTable& panel);
QJsonObject toJson(const LinkTable& link);
QJsonObject toJson(const LinkShortcut& shortcut);
QJsonObject toJson(const SpaceTable& space);

std::optional<PanelTable> panelFromJson(const QJsonObject& object);
std::optional<LinkTable> linkFromJson(const QJsonObject& object);
// Rejects a key code outside 0...65535; a link type outside 0...3 reads as application.
std::optional<LinkShortcut> shortcutFromJson(const QJsonObject& object);
// A missing or invalid "focus" reads keep, a missing "version" 1.
std::optional<SpaceTable> spaceFromJson(const QJsonObject& object);

} // namespace vl::RecordJson
