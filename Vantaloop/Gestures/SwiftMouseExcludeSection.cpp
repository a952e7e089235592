#include "Gestures/SwiftMouseExcludeSection.h"

#include "Base/Localization.h"
#include "Components/Dialog.h"
#include "Components/KitStyle.h"
#include "Components/SelectAddButton.h"
#include "Components/SettingsCard.h"
#include "Components/Symbol.h"
#include "Components/WindowLevel.h"
#include "Gestures/GestureHooks.h"
#include "Gestures/SwiftMouseManager.h"
#include "Store/DatabaseManager.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace vl {

namespace {
constexpr int scrollFrom = 5;
constexpr int scrollHeight = 140;

QIcon iconFor(const QString& bundleId) {
    const QString path =
        QStandardPaths::locate(QStandardPaths::ApplicationsLocation, bundleId + QStringLiteral(".desktop"));
    if (path.isEmpty()) return {};
    QSettings entry(path, QSettings::IniFormat);
    const QString icon = entry.value(QStringLiteral("Desktop Entry/Icon")).toString();
    if (QFileInfo(icon).isAbsolute() && QFileInfo::exists(icon)) return QIcon(icon);
    if (!icon.isEmpty() && QIcon::hasThemeIcon(icon)) return QIcon::fromTheme(icon);
    return {};
}

// A filled circle with a minus while the exclusion is on, a plus when it is off.
class RowSwitch final : public QAbstractButton {
public:
    RowSwitch(bool enabled, qreal fz, QWidget* parent) : QAbstractButton(parent), enabled_(enabled), fz_(fz) {
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return {int(fz_ + 6), int(fz_ + 6)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        const qreal r = fz_ / 2 + 1, arm = r * 0.5, bar = std::max(1.5, r * 0.22);
        QPainterPath circle;
        circle.addEllipse(c, r, r);
        QPainterPath mark;
        mark.addRect(QRectF(c.x() - arm, c.y() - bar / 2, 2 * arm, bar));
        if (!enabled_) mark.addRect(QRectF(c.x() - bar / 2, c.y() - arm, bar, 2 * arm));
        painter.fillPath(circle.subtracted(mark.simplified()), kit::secondary(this));
    }

private:
    bool enabled_;
    qreal fz_;
};
} // namespace

SwiftMouseExcludeSection::SwiftMouseExcludeSection(const QColor& color, qreal fz, QWidget* parent)
    : QWidget(parent), color_(color), fz_(fz) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* header = new QHBoxLayout();
    header->setSpacing(5);
    auto* title = new QLabel(localized(QStringLiteral("quova.settings.exclude.title")), this);
    title->setFont(kit::systemFont(fz_ + 1, QFont::Medium));
    addButton_ = new SelectAddButton(color_, fz_, SelectAddButtonStyle::icon, this);
    connect(addButton_, &QAbstractButton::clicked, this, [this] { chooseApplication(); });
    header->addWidget(title);
    header->addStretch();
    header->addWidget(addButton_);
    layout->addLayout(header);
    auto* content = new QWidget();
    cardLayout_ = new QVBoxLayout(content);
    cardLayout_->setContentsMargins(0, 0, 0, 0);
    cardLayout_->setSpacing(10);
    layout->addWidget(settingsCard(content, 10));
    connect(&SwiftMouseManager::shared(), &SwiftMouseManager::excludedAppsChanged, this,
            [this] { rebuild(); });
    rebuild();
}

QList<QAbstractButton*> SwiftMouseExcludeSection::rowButtons() const {
    return listHolder_ ? listHolder_->findChildren<QAbstractButton*>() : QList<QAbstractButton*>{};
}

void SwiftMouseExcludeSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    SwiftMouseManager::shared().loadExcludedApps();
}

void SwiftMouseExcludeSection::rebuild() {
    if (listHolder_) {
        cardLayout_->removeWidget(listHolder_);
        listHolder_->deleteLater(); // a row's own click may have led here
        listHolder_ = nullptr;
        scroll_ = nullptr;
    }
    const QList<SwiftMouseExcludeApp>& apps = SwiftMouseManager::shared().excludedApps();
    auto* rows = new QWidget();
    auto* stack = new QVBoxLayout(rows);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);
    if (apps.isEmpty()) {
        auto* line = new QHBoxLayout();
        auto* empty = new QLabel(localized(QStringLiteral("quova.settings.exclude.empty")), rows);
        empty->setFont(kit::systemFont(fz_ - 1));
        empty->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(empty);
        line->addStretch();
        stack->addLayout(line);
    }
    for (const SwiftMouseExcludeApp& app : apps) {
        auto* row = new QWidget(rows);
        row->setObjectName(QStringLiteral("excludeRow"));
        row->setAttribute(Qt::WA_StyledBackground);
        if (app.enabled)
            row->setStyleSheet(QStringLiteral("#excludeRow { background: %1; border-radius: 6px; }")
                                   .arg(kit::withOpacity(color_, 0.5).name(QColor::HexArgb)));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(5, 5, 5, 5);
        line->setSpacing(5);
        auto* icon = new QLabel(row);
        icon->setFixedSize(20, 20);
        icon->setAlignment(Qt::AlignCenter);
        const QIcon appIcon = iconFor(app.bundleId);
        icon->setPixmap(appIcon.isNull() ? symbolPixmap(QStringLiteral("app.badge"), 16, kit::secondary(this),
                                                        devicePixelRatioF())
                                         : appIcon.pixmap(20, 20));
        auto* name = new QLabel(app.title, row);
        name->setTextFormat(Qt::PlainText);
        name->setFont(kit::systemFont(fz_ - 1));
        auto* button = new RowSwitch(app.enabled, fz_, row);
        connect(button, &QAbstractButton::clicked, this, [this, app] { toggleApplication(app); });
        line->addWidget(icon);
        line->addWidget(name);
        line->addStretch();
        line->addWidget(button);
        stack->addWidget(row);
    }
    if (apps.size() >= scrollFrom) {
        scroll_ = new QScrollArea();
        scroll_->setWidget(rows);
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setFixedHeight(scrollHeight);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->viewport()->setAutoFillBackground(false);
        rows->setAutoFillBackground(false);
        listHolder_ = scroll_;
    } else {
        listHolder_ = rows;
    }
    cardLayout_->addWidget(listHolder_);
}

void SwiftMouseExcludeSection::chooseApplication() {
    QPointer<SwiftMouseExcludeSection> self(this);
    Dialog::chooseApplication(std::nullopt, WindowLevel::popUpMenu, [self](std::optional<QUrl> url) {
        if (!self) return;
        self->addChosenApplication(url && url->isLocalFile() ? std::optional<QString>(url->toLocalFile())
                                                             : std::nullopt);
    });
}

void SwiftMouseExcludeSection::addChosenApplication(const std::optional<QString>& desktopFilePath) {
    if (!desktopFilePath) return;
    const QFileInfo file(*desktopFilePath);
    // Only a readable desktop entry names an application; anything else is ignored silently.
    if (file.suffix() != QLatin1String("desktop") || !file.isFile() || !file.isReadable()) return;
    const QString bundleId = file.completeBaseName();
    if (bundleId.isEmpty()) return;
    gesture::store().addSwiftMouseExcludedApp(bundleId, bundleId);
    SwiftMouseManager::shared().loadExcludedApps();
}

void SwiftMouseExcludeSection::toggleApplication(const SwiftMouseExcludeApp& app) {
    auto& store = gesture::store();
    if (app.enabled)
        store.removeSwiftMouseExcludedApp(app.bundleId);
    else
        store.addSwiftMouseExcludedApp(app.title, app.bundleId);
    SwiftMouseManager::shared().loadExcludedApps();
}

} // namespace vl
