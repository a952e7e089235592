#include "Gestures/GestureHooks.h"

#include "Store/DatabaseManager.h"

namespace vl {

GestureHooks& gestureHooks() {
    static GestureHooks hooks;
    return hooks;
}

void GestureHooks::useStore(DatabaseManager& database) {
    store = &database;
    keyboardLinks = [&database] { return database.getSwiftKeyboardLinks(); };
    setKeyboardLink = [&database](qint64 linkId, const QString& shortcut) {
        database.setSwiftKeyboardLink(linkId, shortcut);
    };
    deleteKeyboardLink = [&database](qint64 linkId) { database.deleteSwiftKeyboardLink(linkId); };
}

namespace gesture {

bool call(const std::function<bool()>& hook) {
    return hook ? hook() : false;
}

std::vector<GestureLink> links() {
    const auto& hook = gestureHooks().links;
    return hook ? hook() : std::vector<GestureLink>{};
}

QHash<qint64, QString> keyboardLinks() {
    const auto& hook = gestureHooks().keyboardLinks;
    return hook ? hook() : DatabaseManager::shared().getSwiftKeyboardLinks();
}

void setKeyboardLink(qint64 linkId, const QString& shortcut) {
    const auto& hook = gestureHooks().setKeyboardLink;
    hook ? hook(linkId, shortcut) : DatabaseManager::shared().setSwiftKeyboardLink(linkId, shortcut);
}

void deleteKeyboardLink(qint64 linkId) {
    const auto& hook = gestureHooks().deleteKeyboardLink;
    hook ? hook(linkId) : DatabaseManager::shared().deleteSwiftKeyboardLink(linkId);
}

DatabaseManager& store() {
    DatabaseManager* hooked = gestureHooks().store;
    return hooked ? *hooked : DatabaseManager::shared();
}

QHash<qint64, QString> mouseLinks() {
    return store().getSwiftMouseLinks();
}

} // namespace gesture

} // namespace vl
