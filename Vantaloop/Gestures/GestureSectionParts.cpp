#include "Gestures/GestureSectionParts.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Components/KitStyle.h"
#include "Components/SettingsCard.h"
#include "Components/Tooltip.h"
#include "Gestures/GestureHooks.h"
#include "Gestures/SwiftKeyboardShortcutSection.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace vl::GestureParts {

// Whether the row's feature is off, which leaves its buttons inert; read on every refresh.
bool featureIsOff(SwiftKeyboardAction action) {
    const auto& hooks = gestureHooks();
    switch (action) {
    case SwiftKeyboardAction::launcher:
        return !gesture::call(hooks.isLauncherEnabled);
    case SwiftKeyboardAction::space:
        return !gesture::call(hooks.isSpaceEnabled);
    case SwiftKeyboardAction::slide:
        return !gesture::call(hooks.isSlideEnabled);
    case SwiftKeyboardAction::switcher:
        return !gesture::call(hooks.isSwitcherEnabled);
    default:
        return false;
    }
}

// Inert widgets take no clicks and are drawn at half opacity.
void setInert(QWidget* widget, bool inert) {
    widget->setEnabled(!inert);
    if (inert) {
        if (widget->graphicsEffect()) return;
        auto* effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(0.5);
        widget->setGraphicsEffect(effect);
    } else if (widget->graphicsEffect()) {
        widget->setGraphicsEffect(nullptr);
    }
}

TabButton::TabButton(const QString& text, qreal fz, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setFont(kit::systemFont(fz));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TabButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 10, metrics.height() + 10};
}

void TabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isChecked()) kit::paintRoundedRect(painter, rect(), 100, kit::accent(this));
    painter.setPen(isChecked() ? QColor(Qt::white) : kit::primary(this));
    painter.setFont(font());
    painter.drawText(rect().adjusted(5, 0, -5, 0), Qt::AlignCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width() - 10));
}

HelpMark::HelpMark(qreal fz, QWidget* parent) : QWidget(parent), size_(int(fz + 2)) {
    setFixedSize(size_, size_);
    font_ = kit::systemFont(fz - 3, QFont::Bold);
}

void HelpMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(kit::primary(this), 1));
    painter.drawEllipse(ring);
    painter.setFont(font_);
    painter.drawText(ring, Qt::AlignCenter, QStringLiteral("?"));
}

QWidget* makeTabColumn(qreal fz, std::array<QAbstractButton*, 3>& buttons, QObject* context,
                       const std::function<void(int tab)>& select) {
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(5);
    const QString titles[] = {localized(QStringLiteral("swift.settings.tab.window")), AppIdentity::appName(),
                              localized(QStringLiteral("vantaloop.struct.feature.launcher.title"))};
    for (int tab = 0; tab < 3; ++tab) {
        auto* button = new TabButton(titles[tab], fz, column);
        QObject::connect(button, &QAbstractButton::clicked, context, [select, tab] { select(tab); });
        layout->addWidget(button);
        buttons[std::size_t(tab)] = button;
    }
    auto* card = settingsCard(column, 0);
    card->setFixedWidth(100);
    return card;
}

QWidget* makeLinksArea(QVBoxLayout*& rows) {
    auto* scroll = new QScrollArea();
    scroll->setFixedHeight(300);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget();
    rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    rows->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on
    return scroll;
}

QWidget* makeHelpMark(qreal fz) {
    auto* mark = new HelpMark(fz, nullptr);
    TooltipOptions options;
    options.text = localized(QStringLiteral("swift.settings.tooltip"));
    options.edge = TooltipEdge::top;
    options.getWindowFrame = [] { return SwiftKeyboardShortcutSection::settingsWindowFrame(); };
    options.delay = 0.3;
    options.animationDuration = 0.1;
    options.fontSize = 11;
    new TooltipAttachment(mark, options);
    return mark;
}

QIcon fallbackIcon(const QWidget* widget, LinkType type) {
    QStyle* style = widget->style();
    switch (type) {
    case LinkType::folder:
        return style->standardIcon(QStyle::SP_DirIcon);
    case LinkType::file:
        return style->standardIcon(QStyle::SP_FileIcon);
    case LinkType::web:
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    case LinkType::application:
        break;
    }
    return style->standardIcon(QStyle::SP_DesktopIcon);
}

} // namespace vl::GestureParts
