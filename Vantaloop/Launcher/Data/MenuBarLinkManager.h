#pragma once

#include "Launcher/Data/LinkData.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <map>

namespace vl {

// One tray icon per link flagged "show in menu bar"; a left or right click opens the link, a
// double click opens it once.
// Without a tray host the icons wait until one appears. Main thread only.
class MenuBarLinkManager : public QObject {
    Q_OBJECT
public:
    static MenuBarLinkManager& shared();
    explicit MenuBarLinkManager(QObject* parent = nullptr);
    ~MenuBarLinkManager() override;

    // Finds the link of an id in the model at click time, and opens a path.
    void setLinkLookup(std::function<std::optional<LinkData>(qint64 id)> lookup) {
        lookup_ = std::move(lookup);
    }
    void setOpener(std::function<void(const QString& path)> open) { open_ = std::move(open); }

    // Rebuilds the icons from the whole link table (queued on the main thread).
    void updateMenuBarLinks(const QHash<QString, LinkData>& links);
    // Drops the icon of one link (queued), looked up in the table given.
    void removeMenuBarLink(const QString& path, const QHash<QString, LinkData>& links);
    // Removes every icon (the launcher stopped).
    void removeAll();

    // The icon's tooltip: the link's name, shown as typed (a tooltip would read markup as such).
    static QString toolTipFor(const LinkData& link);
    static QString autosaveName(qint64 id) { return QStringLiteral("vantaloop_link_") + QString::number(id); }
    const std::map<qint64, QPointer<QSystemTrayIcon>>& statusItems() const { return statusItems_; }

private:
    void rebuild(const QHash<QString, LinkData>& links);
    void clicked(qint64 id);
    void drop(qint64 id);

    std::map<qint64, QPointer<QSystemTrayIcon>> statusItems_;
    std::function<std::optional<LinkData>(qint64)> lookup_;
    std::function<void(const QString&)> open_;
};

} // namespace vl
