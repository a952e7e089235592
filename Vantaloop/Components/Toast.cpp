/*
 * Shows short messages in one reusable floating panel. Toast is the entry point and passes each
 * message to the single ToastWin, which builds the panel on first use, sizes it for the chosen
 * screen, places it clear of open dialogs, fades it in and times its hide. A new message replaces
 * the old one in the same panel. The position, the area and the window spoken about are kept
 * between calls, so the panel can be placed again when screens, dialogs or its own size change.
 */
#include "Components/Toast.h"

#include "Base/MainQueue.h"
#include "Base/OwnWindowRegistry.h"
#include "Base/ShownText.h"
#include "BuildInfo.h"
#include "Components/Compositor.h"
#include "Components/KitStyle.h"
#include "Components/ScreenKeeper.h"
#include "Components/WindowFade.h"
#include "Components/WindowLevel.h"
#include "Platform/WindowSystem.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace vl {

namespace {
// Ties buildPanel, which registers the window under this role, to isOwnWindow, which looks it up.
const QString role = QStringLiteral("Toast");
constexpr int iconSize = 16;

QPixmap tinted(const QIcon& icon, const QColor& color, qreal ratio) {
    QPixmap pixmap = icon.pixmap(QSize(iconSize, iconSize), ratio);
    QPainter painter(&pixmap);
    // SourceIn keeps the icon's alpha and replaces its colours, so any icon comes out as a
    // one-colour shape.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}
} // namespace

ToastView::ToastView(QWidget* parent)
    : QWidget(parent), iconLabel_(new QLabel(this)), messageLabel_(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(12);
    iconLabel_->setFixedSize(iconSize, iconSize);
    // Plain text keeps markup in a message from being interpreted: "<b>" shows as typed.
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    messageLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(iconLabel_);
    layout->addWidget(messageLabel_, 1);
}

void ToastView::setContent(const QString& message, const QIcon& icon) {
    // Messages carry outside names (links, files, windows): shown in the order they are stored.
    messageLabel_->setText(withVisibleBidiControls(message));
    iconLabel_->setVisible(!icon.isNull());
    if (!icon.isNull()) iconLabel_->setPixmap(tinted(icon, kit::primary(this), devicePixelRatioF()));
}

QString ToastView::message() const {
    // This is the text as shown, after withVisibleBidiControls, so it can differ from the string
    // given to setContent.
    return messageLabel_->text();
}

// Measures on one line first and wraps only if that is too wide, leaving the label in the mode
// that was measured. With widest 1880, a line of 600 keeps its own width, while one of 2400 gives
// 1880 and the height its wrapped lines need.
QSize ToastView::sizeWithin(int widest) {
    messageLabel_->setWordWrap(false);
    layout()->activate();
    const QSize oneLine = sizeHint();
    if (oneLine.width() <= widest) return oneLine;
    messageLabel_->setWordWrap(true);
    layout()->activate();
    return {widest, heightForWidth(widest)};
}

void ToastView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::paintRoundedRect(painter, rect(), cornerRadius,
                          kit::withOpacity(palette().color(QPalette::Window), 0.96), kit::primary(this, 0.25),
                          1.5);
}

void ToastView::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the view and released outside does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

ToastWin& ToastWin::shared() {
    // Never deleted, so static destruction at exit does not tear it down after the application
    // object.
    static ToastWin* instance = new ToastWin();
    return *instance;
}

bool ToastWin::isOwnWindow(std::uint64_t windowId) {
    // Asks the registry instead of the panel, so no widget is touched and the toast window is not
    // created by asking.
    return OwnWindowRegistry::containsRole(windowId, role);
}

// For an area of 1920 x 1040 at (0, 0), a 300 x 50 panel and margin 50, bottomCenter gives x = 960
// - 150 = 810 and y = 1040 - 50 - 50 = 940. The centred kinds ignore the margin across, and center
// ignores it altogether.
QPointF ToastWin::origin(ToastPosition position, const QRectF& v, QSizeF f) {
    const qreal m = position.margin;
    using K = ToastPosition::Kind;
    switch (position.kind) {
    case K::topLeft:
        return {v.left() + m, v.top() + m};
    case K::topRight:
        return {v.right() - f.width() - m, v.top() + m};
    case K::topCenter:
        return {v.center().x() - f.width() / 2, v.top() + m};
    case K::bottomLeft:
        return {v.left() + m, v.bottom() - f.height() - m};
    case K::bottomRight:
        return {v.right() - f.width() - m, v.bottom() - f.height() - m};
    case K::bottomCenter:
        return {v.center().x() - f.width() / 2, v.bottom() - f.height() - m};
    case K::center:
        return {v.center().x() - f.width() / 2, v.center().y() - f.height() / 2};
    }
    return v.topLeft();
}

std::optional<QRectF> ToastWin::screenArea(const std::optional<QRectF>& about) {
    const auto screens = WindowSystem::shared()->screens();
    if (screens.empty()) { // no window system of ours: Qt's screens
        const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen) screen = QGuiApplication::primaryScreen();
        return screen ? std::optional<QRectF>(screen->availableGeometry()) : std::nullopt;
    }
    std::optional<ScreenRect> chosen;
    double most = 0;
    if (about)
        for (const ScreenRect& screen : screens) {
            // The largest shared area wins: a window with 300 of its 1000 columns on the left
            // screen and 700 on the right goes right. On a tie the earlier screen stays, and a
            // window off every screen chooses none.
            const QRectF common = screen.frame & *about;
            if (!common.isEmpty() && common.width() * common.height() > most) {
                most = common.width() * common.height();
                chosen = screen;
            }
        }
    const QPointF pointer = WindowSystem::shared()->pointerLocation();
    // The pointer counts only if the window settled nothing, and the first screen holding it is
    // kept.
    for (const ScreenRect& screen : screens)
        if (!chosen && screen.frame.contains(pointer)) chosen = screen;
    if (!chosen) chosen = mainScreen(screens);
    if (!chosen) chosen = screens.front();
    // Everything above compares window-system pixels; only the result is turned into points, which
    // the widget calls use.
    return chosen->toPoints(chosen->visibleFrame);
}

void ToastWin::buildPanel() {
    // Unmanaged, so it shows on every desktop and above full-screen windows and never takes focus.
    auto* panel = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    const QString title = QStringLiteral(VL_BUILD_APP_NAME) + QStringLiteral("Toast");
    panel->setWindowTitle(title);
    WindowLevel::set(panel, WindowLevel::popUpMenu);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new ToastView(panel);
    layout->addWidget(view);
    panel->resize(300, 50);
    connect(view, &ToastView::clicked, this, [this] { fadeOut(clickFadeDuration); });
    panel_ = panel;
    view_ = view;
    panel->installEventFilter(this);
    // winId() creates the native window if there is none yet, so the panel is registered before it
    // is first shown.
    OwnWindowRegistry::add(panel->winId(), role, title);
}

void ToastWin::show(const QString& message, const QIcon& icon, std::optional<double> duration,
                    ToastPosition position, bool persistent, const std::optional<QRectF>& about) {
    currentIsPersistent_ = persistent;
    // The previous toast's timer would otherwise hide this message early.
    pendingHide_.reset();
    if (!panel_) buildPanel();
    // A monitor that went or changed: the panel shown fits the screen it now goes on.
    if (ScreenKeeper* keeper = ScreenKeeper::installed(); keeper && !keeperConnection_)
        keeperConnection_ = connect(keeper, &ScreenKeeper::screensPlaced, this, [this] {
            // A hidden panel is left alone, since show() runs fit() before it appears.
            if (panel_ && panel_->isVisible()) fit();
        });
    about_ = about;
    position_ = position;
    view_->setContent(message, icon);
    // Measured with the style and font it shows with: a panel polished only as it shows grows
    // then, from its left edge.
    panel_->ensurePolished();
    view_->ensurePolished();
    panel_->layout()->activate();
    fit();
    // With no screen to go on, the call ends before any fade or timer.
    if (area_.isEmpty()) return;
    panel_->setWindowOpacity(0.0);
    // Dialogs of ours are watched while it shows.
    qApp->installEventFilter(this);
    panel_->show();
    panel_->raise();
    const double hideAfter = duration.value_or(defaultDuration);
    fadeWindow(fade_, panel_, 0.0, 1.0, fadeInDuration, QEasingCurve::InOutQuad,
               [this, persistent, hideAfter](QWidget&) {
                   // The hide timer starts only once the fade-in is over, so a default toast
                   // stands at full opacity for the whole 3 s.
                   if (persistent) return;
                   pendingHide_ = Clock::shared().singleShot(hideAfter, [this] {
                       if (!currentIsPersistent_) fadeOut(fadeOutDuration);
                   });
               });
}

QList<QRectF> ToastWin::openDialogFrames() {
    QList<QRectF> frames;
    // The toast panel is neither a QDialog nor modal, so it never counts as an obstacle to itself.
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && (qobject_cast<const QDialog*>(window) || window->isModal()))
            frames.append(QRectF(window->frameGeometry()));
    return frames;
}

QPointF ToastWin::originClearOf(ToastPosition position, const QRectF& area, QSizeF panelSize,
                                const QList<QRectF>& dialogs) {
    const auto clear = [&](const QPointF& at) {
        const QRectF panel(at, panelSize);
        return std::none_of(dialogs.begin(), dialogs.end(),
                            [&](const QRectF& dialog) { return dialog.intersects(panel); });
    };
    // Example with the 1920 x 1040 area: the panel asks for (810, 940), and a dialog reaching from
    // y 300 to 960 across the middle overlaps it. The first try, top centre at (810, 50), ends at
    // y 100 and is free, so it is taken.
    const QPointF asked = origin(position, area, panelSize);
    if (clear(asked)) return asked;
    // A dialog's buttons sit at its bottom, where toasts go: the toast moves to the top of the
    // area, else just above or below the dialogs; with no place free, to the top all the same.
    const qreal m = position.margin;
    const qreal x = asked.x();
    QList<QPointF> tries{origin({ToastPosition::Kind::topCenter, m}, area, panelSize)};
    for (const QRectF& dialog : dialogs) {
        tries.append({x, dialog.top() - panelSize.height() - 10});
        tries.append({x, dialog.bottom() + 10});
    }
    // Places beside a dialog may fall outside the area: a dialog top at 30 gives 30 - 50 - 10 =
    // -20 - 10 = -30, above an area that starts at 0, and is skipped.
    for (const QPointF& at : tries)
        if (at.y() >= area.top() && at.y() + panelSize.height() <= area.bottom() && clear(at)) return at;
    // Nowhere free: over the top of the dialogs, away from their buttons.
    return tries.front();
}

void ToastWin::fit() {
    const auto area = screenArea(about_);
    // An empty area_ stands for "no screen"; show() and eventFilter() test for it before they
    // place anything.
    area_ = area.value_or(QRectF());
    if (!area) return;
    // Room is kept on both sides: an area 1920 wide allows 1920 - 2 * 20 = 1880. The floor of 1
    // keeps the limit positive on a tiny area.
    const QSize size = view_->sizeWithin(std::max(1, int(area_.width()) - 2 * sideRoom));
    // The panel's own limits follow the message's lines before it takes their size.
    panel_->layout()->activate();
    panel_->resize(size);
    // Called outright because a resize to the same size sends no event, and the position or the
    // dialogs may still have changed.
    place();
}

void ToastWin::place() {
    // Without a compositor the translucent corners cannot blend, so a mask cuts them off. It is
    // decided on each placement, and a mask from an earlier one is cleared when a compositor runs.
    if (Compositor::isRunning())
        panel_->clearMask();
    else
        panel_->setMask(kit::roundedWindowMask(panel_->size(), ToastView::cornerRadius));
    panel_->move(originClearOf(position_, area_, QSizeF(panel_->size()), openDialogFrames()).toPoint());
}

bool ToastWin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_ && event->type() == QEvent::Resize && !area_.isEmpty()) place();
    // A dialog that opens, grows, moves or closes while the toast shows: placed again, so that it
    // never lies over the dialog's buttons.
    const QEvent::Type type = event->type();
    // The application-wide filter sees every object's events, hence the widget test before the
    // cast. The panel is left out because place() moves it, and reacting to that move would call
    // place() again.
    if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize || type == QEvent::Move) &&
        watched != panel_ && watched->isWidgetType() && panel_ && panel_->isVisible() && !area_.isEmpty()) {
        const auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && (qobject_cast<const QDialog*>(window) || window->isModal())) place();
    }
    return QObject::eventFilter(watched, event);
}

void ToastWin::hide() {
    fadeOut(fadeOutDuration);
}

// Shared by the timer, a click and hide(). It starts from the present opacity, so a toast caught
// halfway through its fade-in does not jump to full first. Before the first show there is no panel
// and nothing happens.
void ToastWin::fadeOut(double duration) {
    if (!panel_) return;
    pendingHide_.reset();
    fadeWindow(fade_, panel_, panel_->windowOpacity(), 0.0, duration, QEasingCurve::InOutQuad,
               [this](QWidget& panel) {
                   panel.hide();
                   // Undoes the filter set in show(). Qt holds a filter object once per target, so
                   // one removal is enough after several shows. The panel's own filter stays.
                   qApp->removeEventFilter(this);
               });
}

void Toast::show(const std::optional<QString>& title, const QString& message, const QIcon& icon,
                 double duration, const std::optional<QRectF>& about) {
    // Title "Export" and message "done" give "Export: done".
    const QString text = title ? *title + QStringLiteral(": ") + message : message;
    ToastWin::shared().show(text, icon, duration, ToastPosition::bottomCenter(50), false, about);
}

void Toast::showPersistent(const QString& message, const QIcon& icon, const std::optional<QRectF>& about) {
    // Captured by value, as the caller's arguments may be gone when the main queue runs this.
    MainQueue::async([message, icon, about] {
        ToastWin::shared().show(message, icon, std::nullopt, ToastPosition::bottomCenter(50), true, about);
    });
}

void Toast::hide() {
    // This hides the one panel, not a particular message: whatever toast is up when it runs fades
    // out.
    MainQueue::async([] { ToastWin::shared().hide(); });
}

} // namespace vl
