#include "Launcher/Panels/LinkButton.h"

#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Components/KitStyle.h"
#include "Components/Symbol.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LauncherMonitor.h"
#include "Launcher/Panels/LauncherDragPayload.h"
#include "Launcher/Panels/LinkShortcutDialog.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/PanelGeometry.h"
#include "Launcher/Panels/PanelWidgetOrder.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHash>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace vl {
namespace {

constexpr double kRowSpacing = 5;
constexpr double kCornerRadius = 8;
constexpr int kHandleSide = 11; // the drag hint symbol, caption size
constexpr double kMarkFadeSeconds = 0.2;
constexpr double kIconShadowRadius = 1;
constexpr double kIconShadowOpacity = 0.1;

// The picture's pixels, size and format as one number.
QString tilePictureDigest(const QImage& image) {
    const QByteArrayView pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return QStringLiteral("%1.%2x%3.%4")
        .arg(qHash(pixels))
        .arg(image.width())
        .arg(image.height())
        .arg(int(image.format()));
}

// The same, kept per picture: a cache key always stands for the same pixels, and a tile the search
// grid hands another link would otherwise hash them again on its next paint.
QString keptTilePictureDigest(const QImage& image) {
    static QHash<qint64, QString> digests; // tiles paint on the GUI thread only
    if (const auto it = digests.constFind(image.cacheKey()); it != digests.constEnd()) return *it;
    if (digests.size() >= 20000) digests.clear(); // bounded
    return digests.insert(image.cacheKey(), tilePictureDigest(image)).value();
}

// The top left corner of a picture of `size` centred on `centre`, on whole device pixels.
QPointF alignedTileIconCorner(QPointF centre, QSizeF size, qreal ratio) {
    return {std::round((centre.x() - size.width() / 2) * ratio) / ratio,
            std::round((centre.y() - size.height() / 2) * ratio) / ratio};
}

bool panelEditing(const PanelEnvironment& env) {
    return env.dataManager().launcherMode() == LauncherMode::settings;
}

double tileIconEdge(const PanelEnvironment& env, const LinkButton::Options& options) {
    if (options.isMiniMode) return panelgeometry::kMiniIconEdge;
    return env.theme().linkIconSize > 0 ? env.theme().linkIconSize : 100;
}

// The width left for the name beside the icon (and the drag handle in panel editing).
double tileTextWidth(const PanelEnvironment& env, const LinkButton::Options& options, double tileWidth) {
    double width = tileWidth - 2 * env.linkSpacing() - tileIconEdge(env, options) - kRowSpacing;
    if (panelEditing(env)) width -= kHandleSide + kRowSpacing;
    return std::max(1.0, width);
}

} // namespace

LinkButton::LinkButton(PanelEnvironment& env, LinkData link, Options options, QWidget* parent)
    : QWidget(parent), env_(env), link_(std::move(link)), options_(options), text_(env.multiLineNames()),
      drop_(env), padding_(env_.linkSpacing()) {
    setAccessibleName(link_.displayName()); // the name is drawn, so a screen reader is told it
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    refreshIcon();
    askAboutTarget();
    connect(&env_.dataManager(), &DataManager::targetsLooked, this, [this](const QSet<QString>& paths) {
        if (!paths.contains(link_.path)) return; // about a link this tile does not show (now)
        const std::optional<bool> exists = env_.dataManager().targetExists(link_.path);
        const qint64 shown = iconImage_.cacheKey();
        refreshIcon();
        // A look again after a show mostly finds nothing new: no repaint then.
        if (exists == targetExists_ && iconImage_.cacheKey() == shown) return;
        targetExists_ = exists;
        update();
    });
    markFade_.jumpTo(isMarkedNew() ? 1 : 0); // a tile built with the mark shows it at once
    markFade_.onChange([this] { update(); });
    connect(&LauncherMonitor::shared(), &LauncherMonitor::heldShortcutsChanged, this,
            qOverload<>(&QWidget::update));
    connect(&env_, &PanelEnvironment::themeChanged, this, [this] {
        padding_ = env_.linkSpacing();
        layoutChanged();
    });
    connect(&env_, &PanelEnvironment::multiLineNamesChanged, this, [this] {
        text_.setMultiLineNames(env_.multiLineNames());
        layoutChanged();
    });
    connect(&env_.dataManager(), &DataManager::launcherModeChanged, this, [this] {
        hovered_ = false;
        pressed_ = false;
        layoutChanged();
    });
}

LinkButton::~LinkButton() = default;

void LinkButton::setLink(LinkData link) {
    const bool textChanged = link.displayName() != link_.displayName() || link.shortcut != link_.shortcut;
    setAccessibleName(link.displayName());
    // The model is asked again only when the record's picture changed: records are republished
    // often while icons load.
    const bool iconChanged = link.icon.cacheKey() != link_.icon.cacheKey() ||
                             link.iconData != link_.iconData || link.path != link_.path ||
                             link.linkType != link_.linkType;
    // Another link (or the same path as a new row): what was learnt about the old one is dropped.
    const bool otherLink = link.path != link_.path || link.id != link_.id || link.linkType != link_.linkType;
    link_ = std::move(link);
    if (otherLink) askAboutTarget();
    // The model republishes when a mark comes or goes: the border fades with it.
    markFade_.animateTo(isMarkedNew() ? 1 : 0, kMarkFadeSeconds);
    if (iconChanged) refreshIcon();
    if (textChanged)
        layoutChanged();
    else
        update();
}

void LinkButton::setSelected(bool selected) {
    if (options_.isSelected == selected) return;
    options_.isSelected = selected;
    update();
}

bool LinkButton::isPanelEditing() const {
    return panelEditing(env_);
}

bool LinkButton::isMarkedNew() const {
    return env_.dataManager().newlyAddedLinks().contains(link_.path);
}

double LinkButton::markOpacity() const {
    // At rest the mark is read as it is now (a host that has not handed the tile its record
    // again still shows it right).
    if (markFade_.isMoving()) return markFade_.value();
    return isMarkedNew() ? 1 : 0;
}

LinkTileLook LinkButton::look() const {
    return LinkTileLook::resolve(options_.isSelected, isMarkedNew(), hovered_, isPanelEditing(),
                                 env_.theme().linkBackgroundOpacity, markOpacity());
}

double LinkButton::iconEdge() const {
    return tileIconEdge(env_, options_);
}

void LinkButton::refreshIcon() {
    // The model hands out what it holds (a web icon decoded on a worker too); anything it still
    // has to build comes later from a worker, and the placeholder shows meanwhile.
    QImage image = env_.dataManager().iconForPath(link_.path);
    if (image.isNull()) image = link_.icon; // the record's own picture, also decoded on a worker
    if (image.cacheKey() != iconImage_.cacheKey()) iconImage_ = std::move(image);
}

void LinkButton::askAboutTarget() {
    targetExists_ = env_.dataManager().targetExists(link_.path);
    if (!targetExists_) env_.dataManager().lookAtTarget(link_.path);
}

void LinkButton::layoutChanged() {
    cachedWidth_ = -1;
    updateGeometry();
    update();
}

int LinkButton::heightForWidth(int width) const {
    if (width != cachedWidth_) {
        cachedHeight_ = tileHeight(env_, link_, options_, width);
        cachedWidth_ = width;
    }
    return cachedHeight_;
}

int LinkButton::tileHeight(const PanelEnvironment& env, const LinkData& link, const Options& options,
                           int width) {
    const double padding = env.linkSpacing();
    const double edge = tileIconEdge(env, options);
    const QSizeF text =
        LinkTextContent(env.multiLineNames()).size(link, env.theme(), tileTextWidth(env, options, width));
    return int(std::ceil(std::max(edge, text.height()) + 2 * padding));
}

LinkTextContent::NameInWidth LinkButton::tileName(const PanelEnvironment& env, const LinkData& link,
                                                  const Options& options, int width) {
    return {LinkTextContent::nameText(link), tileTextWidth(env, options, width)};
}

int LinkButton::tileWidthHint(const PanelEnvironment& env, const Options& options) {
    const double width = std::max(2 * env.linkSpacing() + tileIconEdge(env, options) + kRowSpacing + 60,
                                  env.theme().panelWidth > 0 ? env.theme().panelWidth : 230.0);
    return int(std::ceil(width));
}

int LinkButton::tileMinimumWidth(const PanelEnvironment& env, const Options& options) {
    return int(std::ceil(2 * env.linkSpacing() + tileIconEdge(env, options)));
}

QSize LinkButton::sizeHint() const {
    const int width = tileWidthHint(env_, options_);
    return {width, heightForWidth(width)};
}

QSize LinkButton::minimumSizeHint() const {
    return {tileMinimumWidth(env_, options_), int(std::ceil(iconEdge() + 2 * padding_))};
}

const ShadowedPicture& LinkButton::scaledIcon(double edge, qreal ratio) const {
    const double device = edge * ratio;
    if (scaledKey_ != iconImage_.cacheKey() || scaledEdge_ != device) {
        const int blur = int(std::ceil(kIconShadowRadius * ratio));
        // Shared by the tiles that show the same picture at the same size: the search grid hands
        // its tiles other links on every typed character.
        const QString shared =
            QStringLiteral("vl.tile-icon.%1.%2.%3").arg(iconImage_.cacheKey()).arg(device).arg(ratio);
        QPixmap composite;
        QString pixelsKey;
        // Links of one kind often hold equal pictures made apart (a file type's icon): those
        // share by their pixels too, looked at once per picture.
        const auto samePixels = [&] {
            return QStringLiteral("vl.tile-icon-pixels.%1.%2.%3")
                .arg(keptTilePictureDigest(iconImage_))
                .arg(device)
                .arg(ratio);
        };
        if (QPixmapCache::find(shared, &composite)) {
            scaledIcon_ = ShadowedPicture(composite, blur);
        } else if (QPixmapCache::find(pixelsKey = samePixels(), &composite)) {
            scaledIcon_ = ShadowedPicture(composite, blur);
            QPixmapCache::insert(shared, composite);
        } else {
            const QImage scaled = iconImage_.scaled(QSize(int(std::round(device)), int(std::round(device))),
                                                    Qt::KeepAspectRatio, Qt::SmoothTransformation);
            scaledIcon_ = ShadowedPicture(scaled, blur,
                                          QColor(0, 0, 0, int(std::round(kIconShadowOpacity * 255))), ratio);
            QPixmapCache::insert(shared, scaledIcon_.composite());
            QPixmapCache::insert(pixelsKey, scaledIcon_.composite());
        }
        scaledKey_ = iconImage_.cacheKey();
        scaledEdge_ = device;
    }
    return scaledIcon_;
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!link_.isVisible) painter.setOpacity(std::clamp(options_.hideOpacity, 0.0, 1.0));

    const LauncherTheme& theme = env_.theme();
    const LinkTileLook tile = look();
    if (tile.fillOpacity > 0)
        kit::paintRoundedRectPicture(painter, rect(), kCornerRadius,
                                     kit::withOpacity(theme.linkBackgroundColor, tile.fillOpacity));
    if (tile.borderWidth > 0)
        kit::paintRoundedRectPicture(painter, rect(), kCornerRadius, Qt::transparent,
                                     kit::withOpacity(theme.linkBackgroundColor, tile.borderOpacity),
                                     tile.borderWidth);

    const double edge = iconEdge();
    const QRectF iconBox(padding_, (height() - edge) / 2, edge, edge);
    const qreal ratio = devicePixelRatioF();
    // Pictures are made at the size they are drawn and placed on whole device pixels: the
    // painter then copies them instead of transforming them, which costs many times more (and
    // it copies only when not asked to smooth).
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!iconImage_.isNull()) {
        scaledIcon(edge * linkIconScale(link_.linkType), ratio).drawCentred(painter, iconBox.center());
    } else {
        const int side = int(std::round(edge * linkPlaceholderScale(link_.linkType)));
        const QColor colour = kit::secondary(this, linkPlaceholderOpacity(link_.linkType));
        const QPixmap symbol = symbolPixmap(linkPlaceholderSymbol(link_.linkType), side, colour, ratio);
        painter.drawPixmap(alignedTileIconCorner(iconBox.center(), symbol.deviceIndependentSize(), ratio),
                           symbol);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    text_.paint(painter, textRect(), link_, theme, LauncherMonitor::shared().isHeldElsewhere(link_.path));

    if (isPanelEditing()) {
        const QPixmap handle =
            symbolPixmap(QStringLiteral("line.3.horizontal"), kHandleSide, theme.linkTextColor, ratio);
        painter.drawPixmap(QRectF(width() - padding_ - kHandleSide, (height() - kHandleSide) / 2.0,
                                  kHandleSide, kHandleSide),
                           handle, QRectF(QPointF(0, 0), handle.size()));
    }
}

QRectF LinkButton::textRect() const {
    return {padding_ + iconEdge() + kRowSpacing, padding_, tileTextWidth(env_, options_, width()),
            height() - 2 * padding_};
}

QStringList LinkButton::shownNameLines() const {
    return text_.shownLines(link_, env_.theme(), textRect().size());
}

bool LinkButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (text_.isNameCut(link_, env_.theme(), textRect().size()))
            QToolTip::showText(help->globalPos(), LinkTextContent::nameText(link_), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

bool LinkButton::isClickInside(const QPointF& pos) const {
    return pos.x() >= 0 && pos.y() >= 0 && pos.x() <= width() && pos.y() <= height();
}

void LinkButton::activate() {
    env_.hideLauncher();
    // The fade-out is queued first; the link opens after it has begun.
    DataManager* model = &env_.dataManager();
    MainQueue::async(model, [model, path = link_.path] { model->openLink(path); });
}

void LinkButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    pressPos_ = event->position();
    event->accept();
}

void LinkButton::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !isPanelEditing() || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
    pressed_ = false;
    startDrag();
}

void LinkButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (isPanelEditing()) return; // panel editing has no click
    if (isClickInside(event->position())) activate();
}

void LinkButton::enterEvent(QEnterEvent*) {
    if (isPanelEditing()) return;
    hovered_ = true;
    update();
}

void LinkButton::leaveEvent(QEvent*) {
    if (isPanelEditing()) return;
    hovered_ = false;
    update();
}

QString LinkButton::dragPayload() const {
    return dragpayload::appDragPayload(link_.panelId, link_.path);
}

void LinkButton::startDrag() {
    if (env_.hooks().dragStarted) env_.hooks().dragStarted();
    // Half the tile: halved in the picture's own pixels, of which a scaled screen has more per point.
    const QPixmap picture = grab();
    panelwidgets::runDrag(*this, dragpayload::makeMimeData(dragPayload()),
                          picture.scaled(picture.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                          Qt::MoveAction | Qt::CopyAction);
}

void LinkButton::setDropSpot(DropSpot spot) {
    drop_.setSpot(std::move(spot));
    setAcceptDrops(true);
}

void LinkButton::dragEnterEvent(QDragEnterEvent* event) {
    drop_.dragEnter(event);
}
void LinkButton::dragMoveEvent(QDragMoveEvent* event) {
    drop_.dragMove(event);
}
void LinkButton::dragLeaveEvent(QDragLeaveEvent* event) {
    drop_.dragLeave(event);
}
void LinkButton::dropEvent(QDropEvent* event) {
    drop_.drop(event);
}

QList<LinkMenuEntry> LinkButton::menuEntries() const {
    return linkMenuEntries(link_, options_.isShowMode, options_.canHide);
}

QMenu* LinkButton::makeContextMenu(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    QPointer<LinkButton> self(const_cast<LinkButton*>(this));
    for (const LinkMenuEntry& entry : menuEntries()) {
        if (entry.action == LinkMenuEntry::Action::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(localized(entry.key));
        if (entry.destructive) action->setProperty("destructive", true);
        action->setProperty("vlMenuKey", entry.key);
        // Acted on after the menu closed: the action may rebuild the panel and this tile.
        QObject::connect(action, &QAction::triggered, menu, [self, a = entry.action] {
            MainQueue::async([self, a] {
                if (self) self->trigger(a);
            });
        });
    }
    return menu;
}

void LinkButton::contextMenuEvent(QContextMenuEvent* event) {
    // Parented to the window, not the tile, so a rebuild of the panel cannot take it away.
    QMenu* menu = makeContextMenu(window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void LinkButton::trigger(LinkMenuEntry::Action action) {
    using A = LinkMenuEntry::Action;
    switch (action) {
    case A::openDirectory:
        if (link_.linkType == LinkType::web) return;
        env_.hideLauncher();
        env_.openFolder(QFileInfo(link_.path).absolutePath());
        return;
    case A::bindShortcut:
        openShortcutDialog();
        return;
    case A::customName:
        editCustomName();
        return;
    case A::toggleVisibility:
        env_.dataManager().updateLinkVisibility(link_.path, !link_.isVisible);
        return;
    case A::webSettings:
        if (env_.hooks().editWebLink) env_.hooks().editWebLink(this, link_);
        return;
    case A::remove:
        remove();
        return;
    case A::separator:
        return;
    }
}

void LinkButton::remove() {
    DataManager& model = env_.dataManager();
    if (link_.linkType == LinkType::application && isPanelEditing()) {
        // An application goes back to the apps list while it is still installed; until a worker
        // has told, the model finds out itself.
        if (targetExists_.value_or(false))
            model.moveLink(link_.path, DataManager::APPS_PANEL_ID, 0, true);
        else
            model.removeLink(link_.path);
        return;
    }
    model.removeLink(link_.path);
}

void LinkButton::editCustomName() {
    if (!env_.hooks().editLinkName) return;
    DataManager* model = &env_.dataManager();
    env_.hooks().editLinkName(
        this, link_.title.value_or(QString()), [model, path = link_.path](const QString& typed) {
            const QString name = typed.trimmed();
            model->updateLinkTitle(path, name.isEmpty() ? std::nullopt : std::optional<QString>(name));
        });
}

void LinkButton::openShortcutDialog() {
    LinkShortcutDialog::open(env_.dataManager(), link_, window());
}

} // namespace vl
