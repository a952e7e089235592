#include "Launcher/Panels/PanelLinkList.h"

#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Components/KitStyle.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Panels/LinkButton.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/PanelGeometry.h"
#include "Launcher/Panels/PanelWidgetOrder.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vl {

namespace {
constexpr double kCaption2Size = 11;
} // namespace

PanelHintLabel::PanelHintLabel(PanelEnvironment& env, Style style, QWidget* parent)
    : QWidget(parent), env_(env), style_(style), drop_(env) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAcceptDrops(true);
}

QString PanelHintLabel::text() const {
    return localized(QStringLiteral("launcher.panel.drag.app_hint"));
}

QColor PanelHintLabel::textColor() const {
    if (style_ == Style::mainPanel) {
        const double stored = SettingsStore::shared().doubleOr(QStringLiteral("launcherPanelOpacity"), 0);
        return kit::withOpacity(readLinkTextColor(), panelgeometry::mainPanelHintOpacity(stored));
    }
    const LauncherTheme& theme = env_.theme();
    return kit::withOpacity(theme.linkTextColor, std::clamp(theme.panelBackgroundOpacity + 0.1, 0.0, 1.0));
}

QFont PanelHintLabel::textFont() const {
    if (style_ == Style::mainPanel) return kit::systemFont(kCaption2Size);
    return kit::systemFont(std::max(1.0, env_.theme().textSize - 2));
}

void PanelHintLabel::setDropSpot(DropSpot spot) {
    drop_.setSpot(std::move(spot));
}

QSize PanelHintLabel::sizeHint() const {
    const QFontMetricsF metrics(textFont());
    return {int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height() * 3))};
}

void PanelHintLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(textFont());
    painter.setPen(textColor());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text());
}

void PanelHintLabel::dragEnterEvent(QDragEnterEvent* event) {
    drop_.dragEnter(event);
}
void PanelHintLabel::dragMoveEvent(QDragMoveEvent* event) {
    drop_.dragMove(event);
}
void PanelHintLabel::dragLeaveEvent(QDragLeaveEvent* event) {
    drop_.dragLeave(event);
}
void PanelHintLabel::dropEvent(QDropEvent* event) {
    drop_.drop(event);
}

PanelLinkList::PanelLinkList(PanelEnvironment& env, qint64 panelId, PanelHintLabel::Style style,
                             QWidget* parent)
    : QWidget(parent), env_(env), panelId_(panelId), layout_(new QVBoxLayout(this)),
      hint_(new PanelHintLabel(env, style, this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    DropSpot spot;
    spot.kind = style == PanelHintLabel::Style::mainPanel ? DropSpot::Kind::mainPanelHint
                                                          : DropSpot::Kind::subPanelHint;
    spot.panelId = panelId_;
    spot.onHoverChanged = [this](bool hovered) {
        if (hintHover_) hintHover_(hovered);
    };
    hint_->setDropSpot(spot);
    layout_->addWidget(hint_);
    sync();
}

void PanelLinkList::setHintHover(std::function<void(bool)> onHover) {
    hintHover_ = std::move(onHover);
}

bool PanelLinkList::showsHint() const {
    return !hint_->isHidden();
}

void PanelLinkList::sync() {
    DataManager& model = env_.dataManager();
    const QList<LinkData> links = model.linksInPanel(panelId_);
    const bool editing = model.launcherMode() == LauncherMode::settings;

    QHash<QString, LinkButton*> kept;
    QList<LinkButton*> ordered;
    for (int index = 0; index < links.size(); ++index) {
        const LinkData& link = links.at(index);
        if (!editing && !link.isVisible) continue;
        LinkButton* tile = tilesByPath_.take(link.path);
        if (tile)
            tile->setLink(link);
        else
            tile = new LinkButton(env_, link, LinkButton::Options::panelTile(), this);

        DropSpot spot;
        spot.kind = DropSpot::Kind::linkTile;
        spot.panelId = panelId_;
        spot.targetIndex = index; // hidden links count
        spot.targetOrderIndex = link.orderIndex;
        PanelEnvironment* env = &env_;
        const qint64 panel = panelId_;
        spot.onReorder = [env, panel](int from, int to) { env->dataManager().reorderLink(panel, from, to); };
        spot.onMoveToPanel = [env, panel](const QString& path, qint64 orderIndex) {
            env->dataManager().moveLink(path, panel, int(orderIndex + 1), false);
            env->updateLayout(false);
        };
        tile->setDropSpot(std::move(spot));
        kept.insert(link.path, tile);
        ordered.append(tile);
    }
    retireWidgets(*layout_, tilesByPath_);
    tilesByPath_ = std::move(kept);
    placeInOrder(*layout_, ordered_, std::move(ordered), 0);
    hint_->setVisible(links.isEmpty());
    layout_->invalidate(); // cached heights of the old rows
    updateGeometry();
}

} // namespace vl
