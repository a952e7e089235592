#pragma once

#include "App/Controller/StatusMenuModel.h"
#include "Base/NotificationCenter.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QPoint;
class QSystemTrayIcon;

namespace vl {

// The tray icon and its menu. The menu is rebuilt from scratch whenever a setting or the
// snapshot list it shows changes.
class StatusBarView final : public QObject {
    Q_OBJECT
public:
    using StateProvider = std::function<StatusMenuState()>;
    using ActionHandler = std::function<void(StatusMenuAction action, qint64 snapshotId)>;

    // `iconShown` runs right after the icon is asked for, before the menu is built (the app
    // sends the request to the tray host there, so the icon shows while the rest starts).
    StatusBarView(StateProvider state, ActionHandler onAction, std::function<void()> iconShown = {});
    ~StatusBarView() override;

    // Builds the menu now; the previous one is deleted later, so this may run from one of
    // its rows. Callers reacting to a menu row use rebuildMenu().
    void buildMenu();
    // Queues a rebuild on the main queue (several notifications give several rebuilds); while
    // the menu is open, one rebuild waits until it closes.
    void rebuildMenu();

    QMenu* menu() const { return menu_.get(); }
    QSystemTrayIcon* trayIcon() const { return tray_.get(); }
    const std::vector<StatusMenuRow>& rows() const { return rows_; }
    int buildCount() const { return buildCount_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupStatusItem(const std::function<void()>& iconShown);
    // Opens the menu at `at` unless it is open already.
    void popupMenu(const QPoint& at);
    void addObservers();
    void fill(QMenu* menu, const std::vector<StatusMenuRow>& rows);

    StateProvider state_;
    ActionHandler onAction_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QMenu> menu_;
    std::vector<StatusMenuRow> rows_;
    std::vector<Observation> observations_;
    int buildCount_ = 0;
    bool rebuildWhenClosed_ = false;
};

} // namespace vl
