#include "App/Controller/StatusBarView.h"

#include "Base/Debug.h"
#include "Base/MainQueue.h"
#include "Base/ShownText.h"
#include "Components/Symbol.h"
#include "Services/ThemeManager.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QSystemTrayIcon>
#include <QWidgetAction>

#include <utility>

namespace vl {

namespace {

// Snapshot names wider than this many average characters end in "…".
constexpr int kLongestOutsideTitle = 48;

// Our own line symbols (":/Symbols/<name>.svg"), tinted with the menu's text colour so they
// read on light and dark menus alike.
QIcon symbolIcon(const QString& symbol, const QColor& color) {
    QIcon icon;
    for (int size : {16, 32})
        if (const QPixmap pixmap = symbolPixmap(symbol, size, color); !pixmap.isNull())
            icon.addPixmap(pixmap);
    return icon;
}

QWidgetAction* headerAction(const QString& text, QMenu* menu) {
    auto* action = new QWidgetAction(menu);
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    label->setContentsMargins(16, 2, 8, 2);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Highlight));
    label->setPalette(palette);
    action->setDefaultWidget(label);
    action->setEnabled(false);
    return action;
}

} // namespace

StatusBarView::StatusBarView(StateProvider state, ActionHandler onAction, std::function<void()> iconShown)
    : state_(std::move(state)), onAction_(std::move(onAction)) {
    setupStatusItem(iconShown);
    addObservers();
}

StatusBarView::~StatusBarView() = default;

void StatusBarView::setupStatusItem(const std::function<void()>& iconShown) {
    tray_ = std::make_unique<QSystemTrayIcon>();
    const QIcon icon(QStringLiteral(":/Icons/StatusBarIcon.svg"));
    if (!icon.isNull()) tray_->setIcon(icon);
    tray_->setToolTip(QApplication::applicationName());
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        Debug::log("The system tray is unavailable; the tray icon will appear when a tray host starts");
    // The icon first: building the menu (its symbols drawn) and starting the features take a
    // while, and the tray host can embed the icon meanwhile. Nothing reaches the icon before the
    // event loop runs, so the menu is in place for the first click.
    tray_->show();
    if (iconShown) iconShown();
    buildMenu();
    // A left click opens the same menu as a right click: a user clicks a status icon to use it.
    // A click soon after the last one arrives as a double click, and opens the menu all the same.
    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            popupMenu(QCursor::pos());
    });
    // The X11 tray icon's window takes a press that makes a double click as the double click
    // alone, and drops it unless it is the left button: the right one is caught on its way.
    qApp->installEventFilter(this);
}

void StatusBarView::popupMenu(const QPoint& at) {
    if (menu_ && !menu_->isVisible()) menu_->popup(at);
}

bool StatusBarView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && watched->inherits("QSystemTrayIconSys")) {
        // Only on the app's own icon: the links' tray icons are the same kind of window.
        const auto* click = static_cast<QMouseEvent*>(event);
        const QPoint at = click->globalPosition().toPoint();
        if (click->button() == Qt::RightButton && tray_ && tray_->geometry().contains(at)) popupMenu(at);
    }
    return QObject::eventFilter(watched, event);
}

void StatusBarView::addObservers() {
    auto& center = NotificationCenter::shared();
    for (const char* name :
         {"LauncherConfigChanged", "SpaceConfigChanged", "FocusConfigChanged", "SpaceDataChanged"})
        observations_.push_back(center.observe(name, [this](const QVariantMap&) { rebuildMenu(); }));
    // No theme observer: the tray menu keeps the desktop's look, so a theme change leaves it alone.
}

void StatusBarView::rebuildMenu() {
    MainQueue::async(this, [this] {
        // The menu the user has open is not taken away: its rows are rebuilt once it closes.
        if (menu_ && menu_->isVisible()) {
            if (!std::exchange(rebuildWhenClosed_, true))
                connect(menu_.get(), &QMenu::aboutToHide, this, &StatusBarView::rebuildMenu,
                        Qt::SingleShotConnection);
            return;
        }
        buildMenu();
    });
}

void StatusBarView::buildMenu() {
    rebuildWhenClosed_ = false;
    rows_ = buildStatusMenu(state_ ? state_() : StatusMenuState{});
    auto fresh = std::make_unique<QMenu>();
    // The tray menu keeps the desktop's look, never the app theme.
    fresh->setProperty(ThemeManager::followsDesktopProperty, true);
    fill(fresh.get(), rows_);
    if (tray_) tray_->setContextMenu(fresh.get());
    // The old menu goes only after the tray points at the new one, and only once the event
    // in hand is done: a rebuild can start inside that menu's own click handling.
    if (QMenu* old = std::exchange(menu_, std::move(fresh)).release()) old->deleteLater();
    ++buildCount_;
}

void StatusBarView::fill(QMenu* menu, const std::vector<StatusMenuRow>& rows) {
    const QColor symbolColor = menu->palette().color(QPalette::WindowText);
    for (const auto& row : rows) {
        switch (row.kind) {
        case StatusMenuRow::Kind::Separator:
            menu->addSeparator();
            continue;
        case StatusMenuRow::Kind::Header:
            menu->addAction(headerAction(row.title, menu));
            continue;
        case StatusMenuRow::Kind::Item:
            break;
        }
        if (!row.submenu.empty()) {
            auto* sub = menu->addMenu(symbolIcon(row.symbol, symbolColor), row.title);
            fill(sub, row.submenu);
            continue;
        }
        // Outside text (snapshot names) may be of any length and hold "&", which QMenu would
        // read as a mnemonic, or a tab, which it would read as the start of a shortcut.
        QString title = shownLine(row.title);
        if (row.action == StatusMenuAction::RestoreSnapshot) {
            const QFontMetrics metrics(menu->font());
            title =
                metrics.elidedText(title, Qt::ElideRight, metrics.averageCharWidth() * kLongestOutsideTitle);
        }
        auto* action = menu->addAction(symbolIcon(row.symbol, symbolColor), title.replace("&", "&&"));
        action->setEnabled(row.enabled);
        if (!row.key.isEmpty()) action->setShortcut(QKeySequence("Ctrl+" + row.key.toUpper()));
        if (row.action != StatusMenuAction::None) {
            const auto what = row.action;
            const auto snapshot = row.snapshotId;
            connect(action, &QAction::triggered, this, [this, what, snapshot] {
                if (onAction_) onAction_(what, snapshot);
            });
        }
    }
}

} // namespace vl
