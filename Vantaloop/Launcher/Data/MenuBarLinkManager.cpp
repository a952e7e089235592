#include "Launcher/Data/MenuBarLinkManager.h"

#include "Base/MainQueue.h"
#include "Base/ShownText.h"
#include "Launcher/Data/IconImages.h"

#include <QPixmap>
#include <QSet>
#include <QTextDocument>

#include <algorithm>

namespace vl {

namespace {

QIcon iconOf(const LinkData& link) {
    const int side = link.linkType == LinkType::web ? 16 : 18;
    // A web link's icon bytes were decoded into `icon` on a worker when the record was made.
    QImage image = link.icon;
    if (image.isNull())
        image = link.linkType == LinkType::application ? iconimages::genericApplicationIcon(side)
                                                       : iconimages::kindSymbol(link.linkType, side);
    // Tray hosts scale to their own size; keep the source crisp at twice the point size.
    return QIcon(
        QPixmap::fromImage(image.scaled(side * 2, side * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace

MenuBarLinkManager& MenuBarLinkManager::shared() {
    static MenuBarLinkManager* instance = new MenuBarLinkManager();
    return *instance;
}

MenuBarLinkManager::MenuBarLinkManager(QObject* parent) : QObject(parent) {}

MenuBarLinkManager::~MenuBarLinkManager() {
    removeAll();
}

void MenuBarLinkManager::updateMenuBarLinks(const QHash<QString, LinkData>& links) {
    MainQueue::async(this, [this, links] { rebuild(links); });
}

void MenuBarLinkManager::removeMenuBarLink(const QString& path, const QHash<QString, LinkData>& links) {
    const auto it = links.constFind(path);
    if (it == links.constEnd()) return;
    const qint64 id = it->id;
    MainQueue::async(this, [this, id] { drop(id); });
}

void MenuBarLinkManager::removeAll() {
    while (!statusItems_.empty())
        drop(statusItems_.begin()->first);
}

void MenuBarLinkManager::drop(qint64 id) {
    auto it = statusItems_.find(id);
    if (it == statusItems_.end()) return;
    if (it->second) {
        it->second->hide();
        it->second->deleteLater();
    }
    statusItems_.erase(it);
}

void MenuBarLinkManager::rebuild(const QHash<QString, LinkData>& links) {
    QSet<qint64> ids;
    QList<LinkData> sorted;
    for (const LinkData& link : links) {
        ids.insert(link.id);
        sorted.append(link);
    }
    std::vector<qint64> gone;
    for (const auto& [id, item] : statusItems_)
        if (!ids.contains(id)) gone.push_back(id);
    for (qint64 id : gone)
        drop(id);
    std::sort(sorted.begin(), sorted.end(), [](const LinkData& a, const LinkData& b) { return a.id < b.id; });
    for (const LinkData& link : sorted) {
        if (link.id <= 0) continue; // not stored (yet): no stable name for the tray
        auto it = statusItems_.find(link.id);
        if (!link.showInMenuBar) {
            if (it != statusItems_.end() && it->second) it->second->hide();
            continue;
        }
        if (it == statusItems_.end() || !it->second) {
            auto* item = new QSystemTrayIcon(this);
            item->setObjectName(autosaveName(link.id));
            const qint64 id = link.id;
            // A double click arrives as a click (Trigger) and then DoubleClick: opening on
            // both would open a browser window and close it again at once.
            connect(item, &QSystemTrayIcon::activated, this,
                    [this, id](QSystemTrayIcon::ActivationReason reason) {
                        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
                            clicked(id);
                    });
            it = statusItems_.insert_or_assign(link.id, QPointer<QSystemTrayIcon>(item)).first;
        }
        it->second->setIcon(iconOf(link));
        it->second->setToolTip(toolTipFor(link));
        if (!it->second->isVisible()) it->second->show();
    }
}

QString MenuBarLinkManager::toolTipFor(const LinkData& link) {
    const QString name = shownText(link.displayName());
    // Tooltips guess the format; a name that looks like markup is escaped so it shows as typed.
    return Qt::mightBeRichText(name) ? Qt::convertFromPlainText(name, Qt::WhiteSpaceNormal) : name;
}

void MenuBarLinkManager::clicked(qint64 id) {
    if (!lookup_ || !open_) return;
    if (const auto link = lookup_(id)) open_(link->path);
}

} // namespace vl
