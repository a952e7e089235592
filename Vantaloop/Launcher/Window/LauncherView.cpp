#include "Launcher/Window/LauncherView.h"

#include "Base/MainQueue.h"
#include "Base/SettingsStore.h"
#include "Components/KitStyle.h"
#include "Components/WidgetTransition.h"
#include "Launcher/Appearance/LauncherThemeManager.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LauncherBackground.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Panels/AddEditDialog.h"
#include "Launcher/Panels/PanelEditing.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Window/LauncherMainView.h"
#include "Launcher/Window/LauncherSearchView.h"
#include "Launcher/Window/LauncherSpaceView.h"
#include "Launcher/Window/LauncherWin.h"
#include "Launcher/Window/SearchFieldState.h"
#include "Launcher/Window/SearchInputView.h"
#include "Space/SnapshotDialog.h"
#include "Space/SpaceManager.h"
#include "Store/DatabaseManager.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vl {

namespace {
constexpr int kPadding = 20;
constexpr qreal kViewCornerRadius = 20;
// The background's top and bottom bands (the rounded corners within them) and the rows of its
// middle drawn, in points.
constexpr int kBand = 22;
constexpr int kMiddleRows = 64;
constexpr int kBandedHeight = 2 * kBand + kMiddleRows; // the banded picture's height
constexpr double kDropInSeconds = 0.1;

bool spaceEnabled() {
    return SettingsStore::shared().boolOr(QStringLiteral("space"), true);
}

QImage blurred(const QImage& source, qreal radius) {
    if (radius <= 0 || source.isNull()) return source;
    QGraphicsScene scene;
    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(source));
    auto* effect = new QGraphicsBlurEffect();
    effect->setBlurRadius(radius);
    effect->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(effect);
    scene.addItem(item);
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    scene.render(&painter, QRectF(), QRectF(0, 0, source.width(), source.height()));
    return out;
}
} // namespace

LauncherView::LauncherView(DataManager& model, DatabaseManager& store, QWidget* parent,
                           std::optional<QSize> maxSize)
    : QWidget(parent), model_(model), store_(store),
      env_(std::make_unique<PanelEnvironment>(model, store, LauncherThemeManager::shared().currentTheme())),
      search_(std::make_unique<SearchFieldState>()), tabKey_(readTabKeyType()),
      isSpaceEnabled_(spaceEnabled()), backgroundImage_(cachedLauncherBackgroundImage()),
      wasInitializing_(model.isInitializing()) {
    if (maxSize) maxSize_ = *maxSize;
    setAttribute(Qt::WA_TranslucentBackground);
    // In a window that cannot be see-through (no compositor) the view paints the window's own
    // colour under its background too: the window then skips filling itself first.
    if (parent && !parent->window()->testAttribute(Qt::WA_TranslucentBackground))
        setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    auto& hooks = env_->hooks();
    hooks.hideLauncher = [] { LauncherWin::shared().hide(true); };
    hooks.updateLayout = [](bool delayed) { LauncherWin::shared().updateLayout(delayed, false); };
    PanelEditing::install(*env_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    connect(&LauncherThemeManager::shared(), &LauncherThemeManager::themeChanged, this, [this] {
        applyTheme();
        update();
    });
    connect(&model_, &DataManager::launcherModeChanged, this, [this] { modeChanged(); });
    connect(&model_, &DataManager::changed, this, [this] {
        if (content_) content_->setVisible(true);
        if (wasInitializing_ && !model_.isInitializing()) {
            // The loaded content drops in where the loading text was.
            if (content_)
                WidgetTransition::of(content_, motion::Transition::dropIn, kDropInSeconds).enterAnew();
            QPointer<LauncherView> self(this);
            Clock::shared().singleShot(0.1, [self] {
                if (self) self->updateSearchFocus();
            });
        }
        wasInitializing_ = model_.isInitializing();
        // The search repaints its own results; a repaint of the whole window there would land
        // on the typed characters for every burst of changes.
        if (model_.launcherMode() == LauncherMode::search) return;
        LauncherWin::shared().updateLayout(true, false);
        update();
    });
    auto storeChanged = [this] {
        if (model_.launcherMode() != LauncherMode::search) LauncherWin::shared().updateLayout(true, false);
    };
    connect(&store_, &DatabaseManager::panelsChanged, this, storeChanged);
    connect(&store_, &DatabaseManager::linksChanged, this, storeChanged);

    auto& center = NotificationCenter::shared();
    observations_.push_back(center.observe(QStringLiteral("ForceSearchFocus"), [this](const QVariantMap&) {
        const bool value = focusRuleValue();
        search_->setFocused(false);
        QPointer<LauncherView> self(this);
        MainQueue::async([self, value] {
            if (!self) return;
            self->search_->setFocused(value);
            self->search_->requestFocus();
        });
    }));
    observations_.push_back(center.observe(QStringLiteral("SearchEscapePressed"),
                                           [this](const QVariantMap&) { searchEscapePressed(); }));
    observations_.push_back(center.observe(QStringLiteral("LauncherImageChanged"),
                                           [this](const QVariantMap&) { loadBackground(); }));
    observations_.push_back(
        center.observe(QStringLiteral("LauncherTabKeyChanged"), [this](const QVariantMap&) {
            tabKey_ = readTabKeyType();
            if (main_) main_->setTabKey(tabKey_);
        }));
    observations_.push_back(center.observe(QStringLiteral("SpaceConfigChanged"), [this](const QVariantMap&) {
        isSpaceEnabled_ = spaceEnabled();
        if (main_) main_->setSpaceEnabled(isSpaceEnabled_);
    }));
    applyTheme();
    showContent();
    updateSearchFocus();
    loadBackground();
}

QColor LauncherView::pictureMean() {
    if (backgroundImage_.cacheKey() != pictureMeanKey_) {
        pictureMeanKey_ = backgroundImage_.cacheKey();
        pictureMean_ =
            backgroundImage_.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
    }
    return pictureMean_;
}

void LauncherView::applyTheme() {
    const LauncherTheme& theme = LauncherThemeManager::shared().currentTheme();
    legibility::Layers layers;
    // Without a compositor the window colour lies beneath; with one, the frosted material
    // shows that colour over the desktop.
    layers.base = window()->palette().color(QPalette::Window);
    if (model_.launcherMode() != LauncherMode::search && !backgroundImage_.isNull()) {
        layers.picture = pictureMean();
        layers.pictureOpacity = drawnBackgroundImageOpacity();
    }
    layers.autoLinkText = SettingsStore::shared().boolOr(QStringLiteral("launcherAutoLinkTextColor"), false);
    layers.autoLinkBackground = readAutoLinkBackgroundColor();
    layers.autoPanelText = readAutoPanelTextColor();
    layers.autoPanelBackground = readAutoPanelBackgroundColor();
    legibility_ = legibility::resolve(theme, layers);
    env_->setTheme(legibility::applied(theme, layers, legibility_));
}

void LauncherView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The light or dark look changed the window colour the background is made on.
    if (event->type() == QEvent::PaletteChange) {
        applyTheme();
        update();
    }
}

void LauncherView::loadBackground() {
    loadLauncherBackgroundImage(this, [this](const BackgroundPicture& picture) {
        if (!picture.refusal.isEmpty() && model_.hooks().notify) model_.hooks().notify(picture.refusal);
        if (picture.image.cacheKey() == backgroundImage_.cacheKey()) return;
        backgroundImage_ = picture.image;
        blurred_ = QPixmap();
        applyTheme();
        update();
    });
}

LauncherView::~LauncherView() {
    // The views below hold the environment and the search state: they go first.
    content_ = nullptr;
    delete main_.data();
    delete searchContent_.data();
    delete space_.data();
}

LauncherMainView* LauncherView::mainView() const {
    return qobject_cast<LauncherMainView*>(content_);
}

LauncherSearchView* LauncherView::searchView() const {
    return qobject_cast<LauncherSearchView*>(content_);
}

LauncherSpaceView* LauncherView::spaceView() const {
    return qobject_cast<LauncherSpaceView*>(content_);
}

LauncherView::Kind LauncherView::kindFor(LauncherMode mode) {
    switch (mode) {
    case LauncherMode::search:
        return Kind::search;
    case LauncherMode::space:
    case LauncherMode::spaceSorting:
        return Kind::space;
    case LauncherMode::launcher:
    case LauncherMode::settings:
        return Kind::main;
    }
    return Kind::main;
}

void LauncherView::showContent() {
    const Kind kind = kindFor(model_.launcherMode());
    if (kind == kind_ && content_) return;
    kind_ = kind;
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (content_) {
        content_->hide();
        layout->removeWidget(content_);
        if (content_ == space_) space_->deleteLater();
        // Cleared before the next view is made: a view that publishes while it is built must
        // not show the one put away again.
        content_ = nullptr;
    }
    switch (kind) {
    case Kind::search:
        layout->setContentsMargins(0, 0, 0, 0);
        if (searchContent_)
            searchContent_->cameIntoView();
        else
            searchContent_ = new LauncherSearchView(*env_, *search_, this);
        content_ = searchContent_;
        break;
    case Kind::space:
        layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        space_ = new LauncherSpaceView(*env_, LauncherWin::shared().spaces(),
                                       {[this] { startAddSnapshot(); }}, this);
        content_ = space_;
        break;
    case Kind::main:
    case Kind::none: {
        layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        if (!main_) {
            LauncherMainView::Inputs inputs;
            inputs.tabKey = tabKey_;
            inputs.isSpaceEnabled = isSpaceEnabled_;
            inputs.startAddPanel = [this] { startAddPanel(); };
            inputs.maxContentSize = maxSize_ - QSize(2 * kPadding, 2 * kPadding);
            main_ = new LauncherMainView(*env_, *search_, inputs, this);
        } else {
            main_->cameIntoView();
        }
        content_ = main_;
        break;
    }
    }
    layout->addWidget(content_);
    content_->show();
    // The box takes the keyboard at once, so keys typed during the switch are not lost.
    if (SearchInputView* box = searchBox();
        box && search_->isFocused() && window() && window()->isActiveWindow())
        box->setFocus(Qt::OtherFocusReason);
    updateGeometry();
}

void LauncherView::prepareForShow() {
    search_->setText(QString());
    if (content_ == searchContent_ && searchContent_) searchContent_->cameIntoView();
    if (content_ == main_ && main_) main_->cameIntoView();
    updateSearchFocus();
}

void LauncherView::wasHidden() {
    // A new window would not have them: sheets left open are cancelled (queued, not from
    // inside whatever signal hid the window).
    for (QDialog* dialog : window()->findChildren<QDialog*>())
        if (dialog->isVisible()) QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
}

SearchInputView* LauncherView::searchBox() const {
    if (auto* main = mainView()) return main->searchBox();
    if (auto* search = searchView()) return search->searchBox();
    return nullptr;
}

void LauncherView::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the window itself (no box focused yet) belong to the search box. A key the
    // box itself passed on (one it has no use for) goes no further back: sending it to the box
    // again would bounce it between the two without end.
    SearchInputView* box = searchBox();
    const bool fromBox = box && (box->hasFocus() || forwardingKey_);
    if (box && !fromBox && box->isEnabled() && !event->text().isEmpty()) {
        box->setFocus(Qt::OtherFocusReason);
        forwardingKey_ = true;
        QCoreApplication::sendEvent(box, event);
        forwardingKey_ = false;
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LauncherView::setMaxSize(const QSize& size) {
    maxSize_ = size;
    if (main_) main_->setMaxContentSize(size - QSize(2 * kPadding, 2 * kPadding));
}

QSize LauncherView::sizeHint() const {
    if (!content_) return {};
    if (kind_ == Kind::search) return maxSize_;
    const QSize inner = content_->sizeHint();
    return inner + QSize(2 * kPadding, 2 * kPadding);
}

bool LauncherView::focusRuleValue() const {
    const LauncherMode mode = model_.launcherMode();
    return mode == LauncherMode::launcher || mode == LauncherMode::search;
}

void LauncherView::updateSearchFocus() {
    search_->setFocused(focusRuleValue());
}

void LauncherView::modeChanged() {
    applyTheme(); // search mode draws no picture
    showContent();
    search_->setFocused(focusRuleValue());
    if (model_.launcherMode() != LauncherMode::search) LauncherWin::shared().updateLayout(true, true);
    update();
}

void LauncherView::searchEscapePressed() {
    if (!search_->text().isEmpty()) {
        search_->setText(QString());
        return;
    }
    LauncherWin::shared().show(LauncherMode::launcher, true);
}

void LauncherView::startAddPanel() {
    auto* dialog = new AddEditDialog(
        AddEditDialogMode::addMainPanel, QString(), [this](const QString& name) { addMainPanel(name); },
        this);
    DatabaseManager* store = &store_;
    dialog->setSettle([store](std::function<void()> close) { store->afterQueuedWrites(std::move(close)); });
    dialog->present();
}

void LauncherView::addMainPanel(const QString& name) {
    store_.addPanel(name, std::nullopt, {}); // queued; the list read next follows it
    QPointer<DataManager> model(&model_);
    QPointer<DatabaseManager> store(&store_);
    store_.fetchPanels([model, store](QList<PanelTable> panels) {
        if (!model || !store) return;
        store->setPanels(std::move(panels));
        emit model->changed();
    });
    LauncherWin::shared().updateLayout(true, false);
    LauncherWin::shared().updateLayout(false, false);
}

SnapshotDialog* LauncherView::startAddSnapshot(std::function<void(std::function<void()>)> background) {
    SpaceManager* manager = &LauncherWin::shared().spaces();
    auto* dialog = new SnapshotDialog(
        SnapshotDialogMode::newSnapshot, std::nullopt, {},
        [](SpaceScreen screen) { return SpaceManager::captureWindows(screen); },
        [manager](const SnapshotDialog::Values& values, const QList<WindowSnapshot>& windows) {
            manager->addSnapshot(values.name, values.screen, values.focus, windows);
        },
        window(), std::move(background));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->keepInsideOpener();
    env_->trackDialog(dialog);
    dialog->show();
    return dialog;
}

const QPixmap& LauncherView::blurredBackground() {
    if (blurred_.isNull() || blurredFor_ != size()) {
        blurredFor_ = size();
        const QImage scaled =
            backgroundImage_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QImage cropped =
            scaled.copy((scaled.width() - width()) / 2, (scaled.height() - height()) / 2, width(), height());
        blurred_ = QPixmap::fromImage(blurred(cropped, drawnBackgroundImageBlur()));
    }
    return blurred_;
}

// Large translucent fills cost the painter a lot (it splits them over threads and waits for
// them); copying a picture made once does not. Without a picture in it, every row of the
// background between its top and bottom bands (the rounded corners) is the same: then only
// those bands and a few rows of the middle are drawn, and the middle rows are copied down the
// window: the same pixels at a fraction of the memory and time of a window-sized picture.
const QPixmap& LauncherView::backgroundPicture() {
    const LauncherTheme& theme = env_->theme();
    const double blur = theme.drawnBackgroundBlur();
    // The frosted material: no behind-window blur here, a veil of the window colour instead.
    QColor veil = palette().color(QPalette::Window);
    veil.setAlphaF(blur > 0 ? float(0.55 * blur) : 0.0f);
    QColor colour = theme.backgroundColor;
    colour.setAlphaF(float(theme.drawnBackgroundOpacity()));
    const bool withImage = model_.launcherMode() != LauncherMode::search && !backgroundImage_.isNull();
    const bool opaque = testAttribute(Qt::WA_OpaquePaintEvent);
    const QColor base =
        opaque ? window()->palette().color(window()->backgroundRole()) : QColor(Qt::transparent);
    const BackgroundLook look{size(),
                              devicePixelRatioF(),
                              base.rgba(),
                              veil.rgba(),
                              colour.rgba(),
                              withImage ? backgroundImage_.cacheKey() : 0,
                              withImage ? drawnBackgroundImageOpacity() : 0,
                              kit::withOpacity(legibility_.scrim, legibility_.scrimOpacity).rgba()};
    if (look == backgroundLook_ && !background_.isNull()) return background_;
    backgroundLook_ = look;
    // Banded where the bands meet on whole device pixels, and the window is taller than them.
    backgroundBanded_ = !withImage && look.ratio == std::round(look.ratio) && height() > kBandedHeight;
    const QSize drawn = backgroundBanded_ ? QSize(width(), kBandedHeight) : size();
    background_ = QPixmap(drawn * look.ratio);
    background_.setDevicePixelRatio(look.ratio);
    background_.fill(base);
    QPainter painter(&background_);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(drawn)), kViewCornerRadius, kViewCornerRadius);
    painter.setClipPath(clip);
    const QRect area(QPoint(0, 0), drawn);
    if (veil.alpha() > 0) painter.fillRect(area, veil);
    painter.fillRect(area, colour);
    if (withImage) {
        painter.setOpacity(look.imageOpacity);
        painter.drawPixmap(0, 0, blurredBackground());
        painter.setOpacity(1);
    }
    if (qAlpha(look.scrim) > 0) painter.fillRect(area, QColor::fromRgba(look.scrim));
    return background_;
}

void LauncherView::paintBandedBackground(QPainter& painter, const QRect& rect) {
    const qreal ratio = background_.devicePixelRatio();
    // Rows `from` up to `to` of the window, drawn from the picture's rows starting at `source`.
    const auto copy = [&](int from, int to, int source) {
        const QRect rows = QRect(rect.left(), from, rect.width(), to - from) & rect;
        if (rows.isEmpty()) return;
        painter.drawPixmap(
            QRectF(rows), background_,
            QRectF(QPointF(rows.left(), source + rows.top() - from) * ratio, QSizeF(rows.size()) * ratio));
    };
    copy(0, kBand, 0);
    copy(height() - kBand, height(), kBandedHeight - kBand);
    // The middle rows, as many at a time as the picture holds.
    const int top = std::max(rect.top(), kBand);
    const int bottom = std::min(rect.bottom() + 1, height() - kBand);
    for (int y = top; y < bottom;) {
        const int into = (y - kBand) % kMiddleRows;
        const int rows = std::min(kMiddleRows - into, bottom - y);
        copy(y, y + rows, kBand + into);
        y += rows;
    }
}

void LauncherView::paintEvent(QPaintEvent* event) {
    if (size().isEmpty()) return;
    const QPixmap& picture = backgroundPicture();
    const qreal ratio = picture.devicePixelRatio();
    QPainter painter(this);
    // Copied rect by rect: under a clip of many rects (the tiles a typed character redrew) the
    // painter hands the copy to worker threads and waits for them, dearer than the copy itself.
    for (const QRect& rect : event->region()) {
        painter.setClipRect(rect);
        if (backgroundBanded_)
            paintBandedBackground(painter, rect);
        else
            painter.drawPixmap(QRectF(rect), picture,
                               QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio));
    }
    painter.end();
    emit painted();
}

} // namespace vl
