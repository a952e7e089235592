#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vl {

// Every window of ours that floats over others (toast, tooltip, overlays, panels) joins this
// registry, so window lists can leave it out. Safe to ask from any thread without waiting on
// the main thread.
namespace OwnWindowRegistry {

using WindowId = std::uint64_t;

void add(WindowId id, const QString& role, const QString& title = {});
void setTitle(WindowId id, const QString& title);
void remove(WindowId id);
// True when the id is ours; when a title is given it must match the registered title too.
bool contains(WindowId id, const std::optional<QString>& title = std::nullopt);
bool containsRole(WindowId id, const QString& role);
// True when some registered window of that role carries that title.
bool hasRoleTitled(const QString& role, const QString& title);

} // namespace OwnWindowRegistry
} // namespace vl
