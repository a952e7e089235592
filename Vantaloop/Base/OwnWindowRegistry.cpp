/*
 * Maps window ids to a role and a title behind a reader-writer lock, so lookups from several
 * threads run side by side and only changes exclude them.
 */
#include "Base/OwnWindowRegistry.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace vl::OwnWindowRegistry {

namespace {
struct Entry {
    QString role;
    QString title;
};
std::shared_mutex mutex;
std::map<WindowId, Entry>& entries() {
    static std::map<WindowId, Entry> map;
    return map;
}
} // namespace

void add(WindowId id, const QString& role, const QString& title) {
    // Zero is never registered, so contains(0) is false.
    if (id == 0) return;
    std::unique_lock lock(mutex);
    // Adding a known id again replaces its role and title.
    entries()[id] = {role, title};
}

void setTitle(WindowId id, const QString& title) {
    std::unique_lock lock(mutex);
    // Found rather than indexed: naming an unregistered window must not register it.
    auto it = entries().find(id);
    if (it != entries().end()) it->second.title = title;
}

void remove(WindowId id) {
    std::unique_lock lock(mutex);
    entries().erase(id);
}

bool contains(WindowId id, const std::optional<QString>& title) {
    std::shared_lock lock(mutex);
    auto it = entries().find(id);
    if (it == entries().end()) return false;
    // No title matches any window with the id; an empty title given matches only an empty
    // registered one.
    return !title || it->second.title == *title;
}

bool containsRole(WindowId id, const QString& role) {
    std::shared_lock lock(mutex);
    auto it = entries().find(id);
    return it != entries().end() && it->second.role == role;
}

bool hasRoleTitled(const QString& role, const QString& title) {
    std::shared_lock lock(mutex);
    for (const auto& [id, entry] : entries())
        if (entry.role == role && entry.title == title) return true;
    return false;
}

} // namespace vl::OwnWindowRegistry
