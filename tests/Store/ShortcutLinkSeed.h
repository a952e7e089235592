#pragma once

// What a started app finds under its data folder for a per-link shortcut test: a desktop
// entry whose program touches a marker file, and a store with one panel holding that
// application's link with a shortcut. Only for test targets that know the app's name and id.
#include "Store/DatabaseManager.h"
#include "Store/StoreTestSupport.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vl::test {

// <dataHome>/applications/marker-app.desktop, running `touch <marker>`; its path, or none.
inline QString writeMarkerEntry(const QString& dataHome, const QString& marker) {
    const QString entry = dataHome + "/applications/marker-app.desktop";
    QDir().mkpath(dataHome + "/applications");
    QFile file(entry);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(("[Desktop Entry]\nType=Application\nName=Marker\nExec=touch \"" + marker + "\"\n").toUtf8());
    return entry;
}

// The store the app will open: panel "Work" with the entry's application link and its shortcut.
inline bool seedShortcutLink(const QString& dataHome, const QString& entry, quint16 keyCode, quint64 flags,
                             bool showInMenuBar = false) {
    const QString dbPath = dataHome + "/" + VL_TEST_BUNDLE_ID + "/" + VL_TEST_APP_NAME + ".db";
    QDir().mkpath(QFileInfo(dbPath).absolutePath());
    DatabaseManager store(dbPath);
    const qint64 panel = store.addPanel("Work");
    qint64 id = 0;
    store.insertAppLink(entry, panel, 1, std::nullopt, [&](qint64 rowId) { id = rowId; });
    if (!waitUntil([&] { return id > 0; })) return false;
    if (showInMenuBar) store.updateLinkShowInMenuBar(entry, true);
    store.setLinkShortcut(entry, id, keyCode, flags, LinkType::application);
    settle(store);
    return true;
}

} // namespace vl::test
