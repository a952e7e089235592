#include "App/Controller/StatusBarView.h"

#include "App/Debug.h"
#include "App/ThemeManager.h"
#include "Platform/MainQueue.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>
#include <QWidgetAction>

namespace vl {

namespace {

// Our symbol names mapped to freedesktop icon-theme names; a missing theme icon shows no image.
QIcon symbolIcon(const QString& symbol) {
    static const QHash<QString, QString> themeNames{
        {"square.grid.3x3", "view-grid"},
        {"checkmark", "object-select"},
        {"eye", "view-visible"},
        {"rectangle.3.group", "window-duplicate"},
        {"macwindow", "preferences-desktop-keyboard-shortcuts"},
        {"uiwindow.split.2x1", "view-split-left-right"},
        {"arrow.left.and.right.square", "go-last"},
        {"arrow.left.arrow.right", "view-refresh"},
        {"gearshape", "preferences-system"},
        {"arrow.2.circlepath", "system-software-update"},
        {"app.badge", "help-about"},
        {"xmark", "application-exit"},
        {"info.circle", "dialog-information"},
        {"envelope", "mail-send"},
        {"square.and.arrow.up", "document-send"},
        {"hand.raised", "security-medium"},
    };
    if (symbol.isEmpty()) return {};
    return QIcon::fromTheme(themeNames.value(symbol, symbol));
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

StatusBarView::StatusBarView(StateProvider state, ActionHandler onAction)
    : state_(std::move(state)), onAction_(std::move(onAction)) {
    setupStatusItem();
    addObservers();
}

StatusBarView::~StatusBarView() = default;

void StatusBarView::setupStatusItem() {
    tray_ = std::make_unique<QSystemTrayIcon>();
    const QIcon icon(QStringLiteral(":/Icons/StatusBarIcon.svg"));
    if (!icon.isNull()) tray_->setIcon(icon);
    tray_->setToolTip(QApplication::applicationName());
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        Debug::log("The system tray is unavailable; the tray icon will appear when a tray host starts");
    buildMenu();
    tray_->show();
}

void StatusBarView::addObservers() {
    auto& center = NotificationCenter::shared();
    for (const char* name : {"LauncherConfigChanged", "SpaceConfigChanged", "FocusConfigChanged", "SpaceDataChanged"})
        observations_.push_back(center.observe(name, [this](const QVariantMap&) { rebuildMenu(); }));
    // The tray icon follows the panel's own look, never the app theme: nothing to reset here.
    observations_.push_back(center.observe("AppThemeChanged", [](const QVariantMap&) {}));
}

void StatusBarView::rebuildMenu() {
    MainQueue::async(this, [this] { buildMenu(); });
}

void StatusBarView::buildMenu() {
    rows_ = buildStatusMenu(state_ ? state_() : StatusMenuState{});
    auto fresh = std::make_unique<QMenu>();
    // The tray menu keeps the desktop's look, never the app theme.
    fresh->setProperty(ThemeManager::followsDesktopProperty, true);
    fill(fresh.get(), rows_);
    if (tray_) tray_->setContextMenu(fresh.get());
    menu_ = std::move(fresh); // the old menu goes only after the tray points at the new one
    ++buildCount_;
}

void StatusBarView::fill(QMenu* menu, const std::vector<StatusMenuRow>& rows) {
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
            auto* sub = menu->addMenu(symbolIcon(row.symbol), row.title);
            fill(sub, row.submenu);
            continue;
        }
        // Outside text (snapshot names) may hold "&", which QMenu would read as a mnemonic.
        auto* action = menu->addAction(symbolIcon(row.symbol), QString(row.title).replace("&", "&&"));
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
