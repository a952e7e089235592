// The launcher model: adding folder, file, application and web links; editing web links.
#include "Launcher/Data/DataManager.h"

#include "Base/FileNameBytes.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Launcher/Data/CappedImage.h"
#include "Launcher/Data/LaunchManager.h"
#include "Store/DatabaseManager.h"

namespace vl {

namespace {

// Web icon bytes, decoded on a worker; a corrupt or oversized icon gives none.
QImage webIconImage(const std::optional<QByteArray>& data) {
    if (!data || data->isEmpty()) return {};
    return cappedimage::decodeBytes(*data, cappedimage::kIconAllocationLimitMB).image;
}

} // namespace

void DataManager::storeFailed(const QString& path, const QString& name,
                              const std::optional<LinkData>& previous) {
    // A link that was not stored never stays in the model under a made-up id; one that was
    // already stored keeps its row, so its record goes back to what it was.
    newlyAddedLinks_.remove(path);
    if (previous) {
        linkData_.insert(path, *previous);
        publish();
    } else if (linkData_.remove(path) > 0) {
        publish();
    }
    notify(localized("launcher.add.failed").arg(name));
}

bool DataManager::followStoredPlace(const QString& path, const QString& name,
                                    const std::optional<LinkData>& previous, qint64 id, int orderIndex,
                                    quint64 asked) {
    if (id <= 0) {
        storeFailed(path, name, previous);
        return false;
    }
    // A write queued after this one (a drop before the link shifts it) has moved the row on
    // since: the model already holds that move, and its stored place is read once it has run.
    const bool latest = asked == orderWrites_;
    if (changeRecord(path, [id, orderIndex, latest](LinkData& r) {
            r.id = id;
            if (latest) r.orderIndex = orderIndex;
        }))
        publish();
    if (!latest) mirrorStoredPlaces();
    return true;
}

void DataManager::publishAdded(LinkData record, bool requestThumbnail) {
    const QString path = record.path;
    linkData_.insert(path, std::move(record));
    publish();
    markLinkNewlyAdded(path);
    if (requestThumbnail) requestFolderThumbnail(path);
}

int DataManager::nextOrderIndexIn(qint64 panelId) const {
    std::optional<qint64> largest;
    for (const LinkData& record : linkData_)
        if (record.panelId == panelId && (!largest || record.orderIndex > *largest))
            largest = record.orderIndex;
    return largest ? int(*largest) + 1 : 1;
}

void DataManager::insertStored(const LinkData& record, std::optional<QString> title, bool append,
                               std::optional<LinkData> previous) {
    const QString path = record.path;
    const QString name = record.displayName();
    if (record.linkType == LinkType::web) return; // stored with its flags and icon by publishWebLink
    noteOrderWrite();
    const quint64 asked = orderWrites_;
    // Appended, the store takes the order index as the row goes in; the model's guess is the
    // same unless the two differ, and then the stored one wins.
    store_.insertLocalLink(
        path, record.panelId, append ? std::nullopt : std::optional<int>(int(record.orderIndex)),
        record.linkType, std::move(title),
        [this, generation = generation_, path, name, previous = std::move(previous),
         asked](DatabaseManager::PlacedLink placed) {
            if (generation == generation_)
                followStoredPlace(path, name, previous, placed.id, placed.orderIndex, asked);
        });
}

void DataManager::addLocalLink(const QString& path, qint64 panelId, std::optional<int> orderIndex,
                               std::optional<QString> title, LinkType type) {
    if (!MainQueue::isMainThread()) {
        // The record is published before the row's id can come back: both happen here, in order.
        MainQueue::async(this, [=, this] { addLocalLink(path, panelId, orderIndex, title, type); });
        return;
    }
    if (filenames::refusedForNul(path, QStringLiteral("a new link"))) return;
    const bool unnamed = type == LinkType::application && !linkData_.contains(path);
    if (!unnamed && pendingDrops_.empty()) {
        placeLocalLink(path, panelId, orderIndex, std::move(title), type, std::nullopt);
        return;
    }
    // In line with the drops: an application's name comes from its desktop entry, read on a
    // worker, and the link goes in (and takes its order index) when the name is back; an add
    // made while a drop or add still waits goes in after it.
    const quint64 id = nextDropId_++;
    pendingDrops_.push_back({id,
                             {{path, type}},
                             panelId,
                             orderIndex.value_or(0),
                             {},
                             {},
                             !unnamed,
                             LocalAdd{orderIndex, std::move(title)}});
    if (unnamed)
        nameForLine(id, {path});
    else
        placeReadyDrops();
}

void DataManager::placeLocalLink(const QString& path, qint64 panelId, std::optional<int> orderIndex,
                                 std::optional<QString> title, LinkType type, std::optional<QString> name) {
    // Appended: the model shows it at the end at once; the store takes the index on its queue.
    const int order = orderIndex.value_or(nextOrderIndexIn(panelId));
    const bool append = !orderIndex.has_value();
    const auto existing = linkData_.constFind(path);
    if (existing != linkData_.constEnd() && existing->panelId != APPS_PANEL_ID) {
        // Already a link: the store updates that row in place; the record keeps its settings.
        const LinkData previous = *existing;
        LinkData record = previous;
        record.panelId = panelId;
        record.orderIndex = order;
        if (title) record.title = title;
        linkData_.insert(path, record);
        publish();
        notify(localized("launcher.add.exists").arg(record.displayName()));
        insertStored(record, title, append, previous);
        return;
    }
    LinkData record;
    record.path = path;
    record.panelId = panelId;
    record.orderIndex = order;
    record.linkType = type;
    record.title = title;
    if (type == LinkType::application) {
        // A path the model learned while its name was being read keeps the known name.
        record.name =
            existing != linkData_.constEnd() ? existing->name : name.value_or(nameFromPath(path, type));
        record.icon = existing != linkData_.constEnd() ? existing->icon : QImage();
        if (existing != linkData_.constEnd()) record.shortcut = existing->shortcut;
    } else {
        record.name = nameFromPath(path, type);
    }
    insertStored(record, title, append);
    publishAdded(record, type == LinkType::folder);
    if (record.icon.isNull()) buildIconInBackground(path, type);
}

void DataManager::addFolderLink(const QString& path, qint64 panelId, std::optional<QString> title) {
    addLocalLink(path, panelId, std::nullopt, std::move(title), LinkType::folder);
}

void DataManager::insertFolderLink(const QString& path, qint64 panelId, int orderIndex,
                                   std::optional<QString> title) {
    addLocalLink(path, panelId, orderIndex, std::move(title), LinkType::folder);
}

void DataManager::addFileLink(const QString& path, qint64 panelId, std::optional<QString> title) {
    addLocalLink(path, panelId, std::nullopt, std::move(title), LinkType::file);
}

void DataManager::insertFileLink(const QString& path, qint64 panelId, int orderIndex,
                                 std::optional<QString> title) {
    addLocalLink(path, panelId, orderIndex, std::move(title), LinkType::file);
}

void DataManager::insertApplicationLink(const QString& path, qint64 panelId, int orderIndex,
                                        std::optional<QString> title) {
    addLocalLink(path, panelId, orderIndex, std::move(title), LinkType::application);
}

void DataManager::publishWebLink(LinkData record, std::function<void(bool stored)> completion) {
    const QString url = record.path;
    const QString name = record.displayName();
    // Taken when the row goes in, not before a favicon fetch of many seconds: two links added
    // meanwhile never share an index. The store takes it on its queue; the model shows its
    // own guess at once, the same unless the two differ, and then the stored one wins.
    record.orderIndex = nextOrderIndexIn(record.panelId);
    const auto found = linkData_.constFind(url);
    const std::optional<LinkData> previous =
        found != linkData_.constEnd() ? std::optional<LinkData>(*found) : std::nullopt;
    const bool existed = previous.has_value();
    if (existed) {
        // The store keeps the row (and its shortcut and browser settings) and updates it.
        const LinkData& old = *previous;
        record.id = old.id;
        record.shortcut = old.shortcut;
        record.windowState = old.windowState;
        record.keepAlive = old.keepAlive;
        record.isMobileMode = old.isMobileMode;
        record.isPinned = old.isPinned;
        record.zoom = old.zoom;
        record.isVisible = old.isVisible;
        if (!record.iconData) { // the store keeps the icon it has; its fetched one does not replace it
            record.iconData = old.iconData;
            record.icon = old.icon;
        }
    }
    noteOrderWrite();
    const quint64 asked = orderWrites_;
    // The caller hears once the row is committed: a sheet reports the link saved only then.
    store_.appendWebLink(
        url, record.panelId, record.title.value_or(QString()), record.useProxy, record.showInMenuBar,
        record.iconData,
        [this, generation = generation_, url, name, previous, asked,
         completion = std::move(completion)](DatabaseManager::PlacedLink placed) {
            if (generation == generation_ &&
                followStoredPlace(url, name, previous, placed.id, placed.orderIndex, asked) &&
                hooks_.updateMenuBarLinks)
                hooks_.updateMenuBarLinks(linkData_);
            if (completion) completion(placed.id > 0);
        });
    publishAdded(std::move(record), false);
    if (existed) notify(localized("launcher.add.exists").arg(name));
}

void DataManager::fetchIconAfterStoring(const QString& url, bool useProxy,
                                        std::optional<QByteArray> replacing) {
    runWorker([this, url, useProxy, replacing = std::move(replacing), generation = generation_] {
        std::optional<QByteArray> data = hooks_.fetchFavicon(url, useProxy);
        if (!data) return;
        QImage icon = webIconImage(data);
        MainQueue::async(this, [this, generation, url, data = *data, icon = std::move(icon), replacing] {
            if (generation == generation_) storeFetchedIcon(url, data, icon, replacing);
        });
    });
}

void DataManager::addWebLink(const QString& url, const QString& title, qint64 panelId, bool useProxy,
                             bool showInMenuBar, std::optional<QByteArray> iconData,
                             std::function<void(bool stored)> completion) {
    LinkData record;
    record.path = url;
    record.panelId = panelId;
    record.name = title;
    record.title = title;
    record.linkType = LinkType::web;
    record.useProxy = useProxy;
    record.showInMenuBar = showInMenuBar;
    record.iconData = std::move(iconData);
    if (!record.iconData && hooks_.fetchFavicon) {
        // Stored as soon as it is confirmed: a fetch takes up to many seconds, and a quit or a
        // reset meanwhile must not lose the link. Its icon follows when it comes.
        publishWebLink(std::move(record), std::move(completion));
        fetchIconAfterStoring(url, useProxy, std::nullopt);
        return;
    }
    // An icon given by the user is stored without any network access, the link at once; the
    // picture is decoded on a worker and shown when it is ready.
    const std::optional<QByteArray> given = record.iconData;
    publishWebLink(std::move(record), std::move(completion));
    if (given) showDecodedIcon(url, *given);
}

void DataManager::showDecodedIcon(const QString& url, const QByteArray& data) {
    runWorker([this, url, data, generation = generation_] {
        QImage icon = webIconImage(data);
        MainQueue::async(this, [this, generation, url, data, icon = std::move(icon)] {
            if (generation != generation_) return;
            if (changeRecord(url, [&](LinkData& record) {
                    if (record.iconData == data) record.icon = icon;
                }))
                publishKeepingTexts();
        });
    });
}

void DataManager::storeFetchedIcon(const QString& url, const QByteArray& data, const QImage& icon,
                                   const std::optional<QByteArray>& replacing) {
    // Gone, or given another icon meanwhile: the fetched one is dropped.
    const auto stillTaken = [replacing](const LinkData& record) {
        return !record.iconData || (replacing && record.iconData == replacing);
    };
    const auto found = linkData_.constFind(url);
    if (found == linkData_.constEnd() || !stillTaken(*found)) return;
    store_.addWebLinkIcon(url, data, replacing,
                          [this, generation = generation_, url, data, icon, stillTaken](bool stored) {
                              if (!stored || generation != generation_) return;
                              if (!changeRecord(url, [&](LinkData& record) {
                                      if (!stillTaken(record)) return;
                                      record.iconData = data;
                                      record.icon = icon;
                                  }))
                                  return;
                              publishKeepingTexts();
                              if (hooks_.updateMenuBarLinks) hooks_.updateMenuBarLinks(linkData_);
                          });
}

void DataManager::mirrorWebLinkUpdate(const QString& oldUrl, const QString& url, const QString& title,
                                      bool useProxy, bool showInMenuBar,
                                      const std::optional<QByteArray>& data) {
    auto it = linkData_.find(oldUrl);
    if (it == linkData_.end()) return;
    LinkData record = *it;
    if (url != oldUrl) {
        linkData_.erase(it);
        if (hooks_.updateBrowserURL) hooks_.updateBrowserURL(oldUrl, url);
    }
    record.path = url;
    record.name = title;
    record.title = title;
    record.iconData = data; // its picture follows once decoded
    record.useProxy = useProxy;
    record.showInMenuBar = showInMenuBar;
    linkData_.insert(url, std::move(record));
    publish();
    if (hooks_.updateMenuBarLinks) hooks_.updateMenuBarLinks(linkData_);
}

void DataManager::updateWebLink(const LinkData& link, const QString& url, const QString& title, bool useProxy,
                                bool showInMenuBar, std::optional<QByteArray> iconData,
                                std::function<void(bool stored)> completion) {
    const QString oldUrl = link.path;
    const bool newIcon = iconData != link.iconData;
    // Without a chosen one the link keeps the icon it holds now (one fetched since the sheet
    // opened included); a new address keeps it until the new page's icon comes, which replaces
    // it unless the user chose another meanwhile.
    const auto held = linkData_.constFind(oldUrl);
    const std::optional<QByteArray> icon =
        newIcon || held == linkData_.constEnd() ? iconData : held->iconData;
    const bool refetch = url != oldUrl && !newIcon && hooks_.fetchFavicon;
    // Stored at once, as a new link is: a quit during the icon's fetch keeps the edit. The
    // record follows only what the store took: a refused address leaves both links as they were.
    store_.updateWebLink(oldUrl, url, title, useProxy, showInMenuBar, icon,
                         [this, generation = generation_, oldUrl, url, title, useProxy, showInMenuBar,
                          newIcon, refetch, icon, completion](bool stored) {
                             if (generation == generation_) {
                                 if (stored) {
                                     mirrorWebLinkUpdate(oldUrl, url, title, useProxy, showInMenuBar, icon);
                                     if (newIcon && icon) showDecodedIcon(url, *icon);
                                     if (refetch) fetchIconAfterStoring(url, useProxy, icon);
                                 } else {
                                     notify(localized("launcher.edit.failed").arg(title));
                                 }
                             }
                             if (completion) completion(stored);
                         });
}

} // namespace vl
