/*
 * Builds the content of a browser window: a toolbar above a page area that shows either a loading
 * view or the web page that the model makes. While loadingView_ is set the page is still to be
 * made, and the engine is asked for once the window has been both shown and painted. When the
 * engine is up the page takes the loading view's place, and losing the engine leads back to the
 * loading view and a new wait. currentKey_ is the address by which the hooks find the window's
 * link, so the title, proxy choice and zoom all depend on it, and saving the link under another
 * address moves it.
 */
#include "Browser/LauncherBrowserView.h"

#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Browser/BrowserDragArea.h"
#include "Browser/BrowserLoadingView.h"
#include "Browser/BrowserMoreMenu.h"
#include "Browser/BrowserToolbarControls.h"
#include "Browser/WebViewModel.h"
#include "Components/Compositor.h"
#include "Components/KitStyle.h"
#include "Components/Symbol.h"
#include "Components/Toast.h"
#include "Components/Tooltip.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace vl {

namespace {

constexpr int textSize = 12; // the view's base font size

} // namespace

// The later initializers read setup_, not the moved-from parameter, so setup_ has to be declared
// before them in the class: members are initialized in the order of declaration.
LauncherBrowserView::LauncherBrowserView(Setup setup, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), setup_(std::move(setup)), callbacks_(std::move(callbacks)),
      currentKey_(setup_.urlString), isPinned_(setup_.initialIsPinned), isKeepAlive_(setup_.initialKeepAlive),
      isMobileMode_(setup_.initialIsMobileMode), isShowInMenuBar_(setup_.initialShowInMenuBar),
      model_(new WebViewModel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildToolbar();
    column->addWidget(toolbar_);

    pageHost_ = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(pageHost_);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pageHost_, 1);

    grip_ = new ResizeHandle(this);
    // A window of its own, kept above the page's (which another process may draw), in the corner:
    // made before the page, which raises it over its slot.
    grip_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    grip_->setAttribute(Qt::WA_NativeWindow);

    // With the engine up the page comes at once; before that the window shows it is loading.
    if (WebViewModel::engineStarted()) {
        // Runs before the model's signals are connected below, so a change announced during this
        // call goes unheard; the refreshToolbar at the end of the constructor picks up the
        // resulting state.
        makePage();
    } else {
        loadingView_ = new BrowserLoadingView(pageHost_);
        pageLayout->addWidget(loadingView_);
    }

    WebViewModel::watchEngineLoss(this, [this] { engineLost(); });

    connect(model_, &WebViewModel::changed, this, [this] { refreshToolbar(); });
    connect(model_, &WebViewModel::pageModalChanged, this, [this](bool up) { pageModalChanged(up); });
    themeObservation_ = NotificationCenter::shared().observe(QStringLiteral("LauncherThemeChanged"),
                                                             [this](const QVariantMap&) {
                                                                 refreshTitle(); // its colours
                                                                 // paintEvent reads the theme anew on each run, so a
                                                                 // repaint is enough for the background.
                                                                 update();
                                                                 toolbar_->update();
                                                             });
    refreshToolbar();
}

// Makes a page for the current link: at first, after the engine came back, and when the link's
// proxy choice changed. The proxy choice goes in with the options here, which is why switching it
// takes a new page and not just a load.
void LauncherBrowserView::makePage() {
    const auto link = record();
    WebViewModel::Options options;
    // The address saved by engineLost wins once: the exchange empties resumeAt_, so the next page
    // made goes to currentKey_ again.
    options.urlString = resumeAt_.isEmpty() ? currentKey_ : std::exchange(resumeAt_, {});
    options.isMobileMode = isMobileMode_;
    // A window whose address has no stored link gets a page without the proxy and at zoom 1.0.
    options.useProxy = link ? link->useProxy : false;
    options.zoom = link ? link->zoom : 1.0;
    if (QWidget* page = model_->makePage(pageHost_, options)) {
        pageHost_->layout()->addWidget(page);
        page->show(); // made after the window was shown (the engine came up later)
        if (grip_) grip_->raise();
        // Typing goes to the page (once the window is active, when it is not yet).
        page->setFocus(Qt::OtherFocusReason);
    }
}

void LauncherBrowserView::windowShown() {
    shown_ = true;
    startEngineOncePainted();
}

// windowShown, the first paintEvent and engineLost all call this, and whichever meets the last
// condition starts the wait. Shown first and painted second, for example, the call from
// windowShown returns early and the one from paintEvent goes on. engineAsked_ keeps further calls
// from making a second wait object, and without a loading view there is nothing to wait for.
void LauncherBrowserView::startEngineOncePainted() {
    if (!loadingView_ || engineAsked_ || !shown_ || !painted_) return;
    engineAsked_ = true;
    // A later turn: the painted loading state reaches the screen before the engine's start
    // (the forwarding proxy, its process's launch) takes the main thread.
    QPointer<LauncherBrowserView> self(this);
    MainQueue::async(this, [self] {
        // Waits for the engine until the page is made or the window closes (dismantle).
        self->engineWait_ = new QObject(self);
        WebViewModel::whenEngineStarted(self->engineWait_, [self] {
            if (self) self->engineStarted();
        });
    });
}

// Does nothing when the page is already made or the wait was given up. The wait object goes first,
// so this wait is over before the page is made.
void LauncherBrowserView::engineStarted() {
    if (!loadingView_ || !engineWait_) return;
    delete engineWait_;
    // At once: the page's area is a child window of this one, so the window stays as it is.
    showPage();
}

void LauncherBrowserView::engineLost() {
    // A window still waiting for the engine hears of the new one as it waits.
    if (loadingView_) return;
    // Read before the model is dismantled, while it can still tell the page's address. Without
    // one, resumeAt_ stays as it is and makePage normally falls back to currentKey_.
    if (const auto url = model_->currentURL()) resumeAt_ = url->toString(QUrl::FullyEncoded);
    model_->dismantle();
    loadingView_ = new BrowserLoadingView(pageHost_);
    pageHost_->layout()->addWidget(loadingView_);
    loadingView_->show();
    refreshToolbar();
    // Without this reset the guard in startEngineOncePainted would stop the second request. A
    // window already shown and painted asks again at once; one that is not yet waits for those
    // steps as at first.
    engineAsked_ = false;
    startEngineOncePainted();
}

void LauncherBrowserView::showPage() {
    if (!loadingView_) return;
    // Leaves the layout before the page is added, so the page gets the whole area. Later checks
    // count on loadingView_ reading as null from here on: engineLost and openSettings take that to
    // mean the wait is over.
    delete loadingView_;
    makePage(); // nothing when the engine failed: the window stays empty
    refreshToolbar();
    update();
}

LauncherBrowserView::~LauncherBrowserView() {
    qApp->removeEventFilter(this);
    // Deleted here while this object's members still exist: the menu's closed signal leads to
    // refreshToolbar, which uses the buttons and the model.
    if (moreMenu_) delete moreMenu_;
}

// While the page shows a modal, an application-wide filter holds back mouse and key input for this
// window. Installing it twice does no harm, as Qt keeps a filter once per object and moves it to
// the front.
void LauncherBrowserView::pageModalChanged(bool up) {
    if (!up) {
        qApp->removeEventFilter(this);
        return;
    }
    // Installed last, so it runs before the window controller's filter (Escape, Ctrl+W).
    qApp->installEventFilter(this);
    if (moreMenu_) moreMenu_->close();
}

// Returning true drops the event. The filter sees the events of the whole application, so kinds
// not listed, such as paint and resize, pass at once and the window keeps drawing under the modal.
bool LauncherBrowserView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::ToolTip:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        break;
    default:
        return false;
    }
    // The type check comes first because the cast is valid for widgets alone. Widgets of other
    // windows keep their input.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window()) return false;
    // An accepted override keeps the window's shortcuts from the key; the press is dropped next.
    if (event->type() == QEvent::ShortcutOverride) event->accept();
    return true;
}

// Looked up on each call and not cached, so a link edited elsewhere is seen at the next refresh.
// Empty when no hook is set or the hook knows no link for currentKey_.
std::optional<BrowserLink> LauncherBrowserView::record() const {
    if (const auto& hook = browserHooks().link) return hook(currentKey_);
    return std::nullopt;
}

void LauncherBrowserView::buildToolbar() {
    toolbar_ = new QWidget(this);
    toolbar_->setFixedHeight(toolbarHeight);
    // Made before the title and the buttons, so it lies beneath them in the stacking order and
    // gets the presses they don't take.
    dragArea_ = new DraggableArea(toolbar_);

    // Not put into the button row's layout: refreshTitle places it by hand, centred on the whole
    // toolbar however many buttons stand on either side.
    titleRow_ = new QWidget(toolbar_);
    titleRow_->setAttribute(Qt::WA_TransparentForMouseEvents); // presses reach the drag area
    auto* titleLayout = new QHBoxLayout(titleRow_);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(8);
    iconLabel_ = new QLabel(titleRow_);
    titleLabel_ = new QLabel(titleRow_);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(kit::systemFont(textSize + 2, QFont::Medium));
    titleLayout->addWidget(iconLabel_);
    titleLayout->addWidget(titleLabel_);

    auto* row = new QHBoxLayout(toolbar_);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(5);
    // The symbol name is also the button's key in buttons_. refreshToolbar looks the buttons up by
    // the same strings with operator[], which would give a null pointer for a name not added here,
    // so a renamed symbol must change in both places.
    auto add = [this, row](const QString& symbol, std::optional<QColor> pressed, std::function<void()> action,
                           const char* tooltipKey = nullptr) {
        auto* button = new BrowserToolbarButton(symbol, pressed, toolbar_);
        button->setObjectName(symbol);
        buttons_[symbol] = button;
        row->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, std::move(action));
        if (tooltipKey) {
            TooltipOptions tip;
            tip.text = localized(tooltipKey);
            tip.edge = TooltipEdge::top;
            new TooltipAttachment(button, tip);
        }
        return button;
    };
    add(QStringLiteral("xmark"), QColor(Qt::red), [this] {
        if (callbacks_.onClose) callbacks_.onClose();
    });
    add(QStringLiteral("minus"), QColor(255, 165, 0), [this] {
        if (callbacks_.onMinimize) callbacks_.onMinimize();
    });
    add(QStringLiteral("chevron.left"), std::nullopt, [this] { model_->goBack(); });
    add(QStringLiteral("chevron.right"), std::nullopt, [this] { model_->goForward(); });
    add(QStringLiteral("arrow.clockwise"), std::nullopt, [this] { model_->reload(); });
    // The stretch takes the spare width: buttons added before it stay at the left edge, those
    // after it at the right.
    row->addStretch(1);
    add(
        QStringLiteral("pin"), std::nullopt, [this] { toggle(isPinned_, callbacks_.onPin); },
        "launcher.browser.pin.tooltip");
    add(
        QStringLiteral("infinity"), std::nullopt, [this] { toggle(isKeepAlive_, callbacks_.onKeepAlive); },
        "launcher.browser.keepalive.tooltip");
    add(
        QStringLiteral("menubar.arrow.up.rectangle"), std::nullopt,
        [this] { toggle(isShowInMenuBar_, callbacks_.onShowInMenuBar); }, "launcher.browser.menubar.tooltip");
    add(
        QStringLiteral("iphone"), std::nullopt,
        [this] {
            // toggle flips isMobileMode_ through its reference before the next line reads it: from
            // false, the callback and the model both get true.
            toggle(isMobileMode_, callbacks_.onMobileMode);
            model_->setMobileMode(isMobileMode_);
        },
        "launcher.browser.mobilemode.tooltip");
    moreButton_ = add(QStringLiteral("ellipsis"), std::nullopt, [this] {
        if (moreMenu_ && moreMenu_->isVisible())
            moreMenu_->close();
        else
            openMoreMenu();
    });
}

// Takes the member itself by reference, so the new value is kept here. The toolbar is refreshed
// before the callback, which therefore finds the button already in its new state.
void LauncherBrowserView::toggle(bool& state, const std::function<void(bool)>& callback) {
    state = !state;
    refreshToolbar();
    if (callback) callback(state);
}

// Null for an unknown symbol and for a button hidden on purpose, such as "xmark" in a window that
// isn't pinned. isHidden ignores whether the window itself is on screen, so this also works before
// it is shown.
BrowserToolbarButton* LauncherBrowserView::button(const QString& symbol) const {
    const auto found = buttons_.find(symbol);
    return found == buttons_.end() || found->second->isHidden() ? nullptr : found->second;
}

// Asks whether the title would show if this view did, so the answer holds before the window is on
// screen.
bool LauncherBrowserView::showsTitle() const {
    return titleRow_->isVisibleTo(this);
}

// Sets the buttons from the members and the model instead of changing them one at a time, so it
// can be called after any change and repeated freely. It needs buildToolbar to have run.
void LauncherBrowserView::refreshToolbar() {
    buttons_[QStringLiteral("xmark")]->setVisible(isPinned_);
    buttons_[QStringLiteral("minus")]->setVisible(isPinned_);
    buttons_[QStringLiteral("chevron.left")]->setEnabled(model_->canGoBack());
    buttons_[QStringLiteral("chevron.right")]->setEnabled(model_->canGoForward());
    buttons_[QStringLiteral("pin")]->setActive(isPinned_);
    buttons_[QStringLiteral("infinity")]->setActive(isKeepAlive_);
    buttons_[QStringLiteral("menubar.arrow.up.rectangle")]->setActive(isShowInMenuBar_);
    buttons_[QStringLiteral("iphone")]->setActive(isMobileMode_);
    moreButton_->setActive(moreMenu_ && moreMenu_->isVisible());
    refreshTitle();
}

// The stored link's title and icon win over those the window was opened with. Text, icon and
// window width all affect where the row sits, so it is measured and centred again on each call.
void LauncherBrowserView::refreshTitle() {
    const auto link = record();
    const BrowserTheme theme = currentBrowserTheme(this);
    const QString title = link && link->title ? *link->title : setup_.title;
    titleLabel_->setText(title);
    QPalette palette = titleLabel_->palette();
    palette.setColor(QPalette::WindowText, theme.panelTextColor);
    titleLabel_->setPalette(palette);
    const QImage icon = link && !link->icon.isNull() ? link->icon : setup_.icon;
    const qreal ratio = devicePixelRatioF();
    if (!icon.isNull()) {
        // Scaled in device pixels and then marked with the ratio: at 1.5 the icon is fitted into
        // 30 by 30 pixels and drawn as 20 by 20. Without the ratio it would appear too large.
        QPixmap pixmap = QPixmap::fromImage(
            icon.scaled(QSize(20, 20) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        iconLabel_->setPixmap(pixmap);
        iconLabel_->setFixedSize(20, 20);
    } else {
        iconLabel_->setPixmap(symbolPixmap(QStringLiteral("globe"), 16, theme.panelTextColor, ratio));
        iconLabel_->setFixedSize(16, 16);
    }
    // Must come before the move, which uses the new size: a row 200 wide in a toolbar of 800 goes
    // to x = 300.
    titleRow_->adjustSize();
    titleRow_->setVisible(width() >= titleMinimumWidth);
    titleRow_->move((toolbar_->width() - titleRow_->width()) / 2, (toolbarHeight - titleRow_->height()) / 2);
}

// The drag area, the grip and the title are outside the layouts, so they are placed by hand
// whenever the size changes.
void LauncherBrowserView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dragArea_->setGeometry(0, 0, width(), toolbarHeight);
    dragArea_->lower();
    // Leaves 3 pixels to the right and bottom edges: a grip 16 by 16 in a window of 800 by 600
    // goes to (781, 581).
    grip_->move(width() - grip_->width() - 3, height() - grip_->height() - 3);
    grip_->raise();
    refreshTitle();
}

void LauncherBrowserView::paintEvent(QPaintEvent*) {
    // The first paint is the second condition for asking for the engine; the call only queues the
    // start, so this painting finishes first.
    if (!painted_) {
        painted_ = true;
        startEngineOncePainted();
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const BrowserTheme theme = currentBrowserTheme(this);
    QColor background = theme.backgroundColor;
    // Keeps the theme's opacity within what a colour accepts: 1.4 becomes 1.0.
    background.setAlphaF(float(std::clamp(theme.backgroundColorOpacity, 0.0, 1.0)));
    // Round corners need a compositor; without one the window is square and opaque.
    const bool translucent =
        testAttribute(Qt::WA_TranslucentBackground) || window()->testAttribute(Qt::WA_TranslucentBackground);
    if (!translucent) {
        background.setAlpha(255);
        painter.fillRect(rect(), background);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawPath(kit::roundedRect(QRectF(rect()), cornerRadius));
}

// The menu is made at its first opening and reused afterwards. Its actions hold a QPointer to the
// view and do nothing once the view is gone.
void LauncherBrowserView::openMoreMenu() {
    if (!moreMenu_) {
        BrowserMoreMenu::Actions actions;
        QPointer<LauncherBrowserView> self(this);
        actions.openSettings = [self] {
            if (self) self->openSettings();
        };
        actions.setAsDefault = [self] {
            if (self) self->setAsDefault();
        };
        actions.copyURL = [self] {
            if (self) self->copyURL();
        };
        actions.clearData = [self] {
            if (self) self->model_->clearData();
        };
        actions.clearAllData = [self] {
            if (self) self->model_->confirmClearAllData();
        };
        // Zoom is stored by currentKey_ as it is when the action runs, not when the menu was made,
        // and only if that address has a link.
        actions.storeZoom = [self](double zoom) {
            if (self && browserHooks().updateZoom && self->record())
                browserHooks().updateZoom(self->currentKey_, zoom);
        };
        moreMenu_ = new BrowserMoreMenu(*model_, std::move(actions), this);
        connect(moreMenu_, &BrowserMoreMenu::closed, this, [this] { refreshToolbar(); });
    }
    // Set at each opening, because the reused menu may still hold the zoom of its last use.
    moreMenu_->setZoom(model_->zoomLevel());
    moreMenu_->popUp(moreButton_);
    refreshToolbar(); // the more button looks active while the popup is open
}

void LauncherBrowserView::openSettings() {
    const auto& hook = browserHooks().editLink;
    if (!hook || !record()) return; // nothing to fill the sheet with
    QPointer<LauncherBrowserView> self(this);
    // The answer may come after this window is gone, hence the QPointer. An empty address leaves
    // everything as it was.
    hook(currentKey_, window(), [self](const QString& savedUrl) {
        if (!self || savedUrl.isEmpty()) return;
        // Has to change before record() below, which looks the link up by this key; with the old
        // key a link saved under a new address could be missed.
        self->currentKey_ = savedUrl;
        // "Use the proxy" switched: the page is made again on its new route. Before the engine
        // is up the page is made later, of the saved link.
        const auto link = self->record();
        if (!self->loadingView_) {
            // A page made with the proxy whose link is now saved without it is made anew; with the
            // choice unchanged, or no link found, the existing page just loads the saved address.
            if (link && link->useProxy != self->model_->usesProxy())
                self->makePage();
            else
                self->model_->loadURL(savedUrl);
        }
        self->refreshTitle();
    });
}

// Gives the window's link the address the page is at now. Nothing happens without a current
// address or when it is the link's address already.
void LauncherBrowserView::setAsDefault() {
    const auto url = model_->currentURL();
    if (!url) return;
    const QString address = url->toString(QUrl::FullyEncoded);
    if (address == currentKey_) return;
    // Another link's address: the window stays bound to its own link (the store would merge them).
    if (browserHooks().link && browserHooks().link(address)) {
        Toast::show(std::nullopt, localized("launcher.browser.set_default_taken"));
        return;
    }
    BrowserLink link = record().value_or(BrowserLink{});
    // The link goes to the hook under its old address, with the new one beside it, so the entry to
    // change can be found. Without a stored link, a fresh one with the window's title is passed.
    link.path = currentKey_;
    if (!link.title) link.title = setup_.title;
    const auto& hook = browserHooks().setLinkAddress;
    if (!hook) return;
    QPointer<LauncherBrowserView> self(this);
    hook(link, address, [self, address] {
        if (!self) return;
        // The key moves only when the hook calls back; until then record() goes on finding the
        // link under the old address.
        self->currentKey_ = address;
        self->refreshTitle();
    });
}

void LauncherBrowserView::copyURL() {
    const auto url = model_->currentURL();
    if (!url) return;
    QApplication::clipboard()->setText(url->toString(QUrl::FullyEncoded));
    MainQueue::async([] { Toast::show(std::nullopt, localized("launcher.browser.copied"), {}, 1.0); });
}

void LauncherBrowserView::dismantle() {
    // A closing window no longer waits for the engine: a start nobody else waits for stops.
    delete engineWait_;
    // Closed before the model is dismantled, because the menu's closed signal runs refreshToolbar,
    // which asks the model whether it can go back or forward.
    if (moreMenu_) moreMenu_->close();
    model_->dismantle();
}

} // namespace vl
