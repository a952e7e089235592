/*
 * Shows one floating bubble at a time for the widgets that carry a TooltipAttachment. The
 * attachment turns Enter, Leave and Hide events into show() and hide() on the shared Tooltip;
 * show() waits out the delay on a timer, then present() builds the bubble on the main queue,
 * places it and fades it in. hide() stops the timer at once and queues the fade-out, whose end
 * deletes the window. Both fades share one animation, and tooltipWindow_ is a guarded pointer that
 * is null while no bubble exists.
 */
#include "Components/Tooltip.h"

#include "Base/MainQueue.h"
#include "Base/OwnWindowRegistry.h"
#include "Components/KitStyle.h"
#include "Components/WindowFade.h"
#include "Components/WindowLevel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace vl {

namespace {

const QString tooltipRole = QStringLiteral("Tooltip");
constexpr qreal tipPaddingX = 8;
constexpr qreal tipPaddingY = 4;
constexpr int shadowMargin = 3; // room around the bubble for its shadow

// The bubble: text on the control background, radius 5, a soft shadow below.
class TooltipBubble final : public QWidget {
public:
    TooltipBubble(const QString& text, qreal fontSize)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
          text_(text) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_DeleteOnClose);
        setFont(kit::systemFont(fontSize));
        const QFontMetricsF metrics(font());
        // Rounded up to whole points so that the window size loses nothing in toSize(). A text
        // 40.3 wide and 13.5 high gives a bubble of 57 by 22 and, with 3 points of margin on each
        // side, a window of 63 by 28.
        bubble_ = QSizeF(std::ceil(metrics.horizontalAdvance(text_) + 2 * tipPaddingX),
                         std::ceil(metrics.height() + 2 * tipPaddingY));
        resize((bubble_ + QSizeF(2 * shadowMargin, 2 * shadowMargin)).toSize());
        // Setting the level may change window flags, which can recreate the native window, so it
        // comes before winId() creates the one that is registered.
        WindowLevel::set(this, WindowLevel::popUpMenu);
        OwnWindowRegistry::add(winId(), tooltipRole);
    }
    // internalWinId() reads the id without creating a native window, which winId() would do if
    // there were none.
    ~TooltipBubble() override { OwnWindowRegistry::remove(internalWinId()); }

    QSizeF bubbleSize() const { return bubble_; }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRectF area(shadowMargin, shadowMargin, bubble_.width(), bubble_.height());
        // Two faint layers, one point down, make the shadow; the outer one reaches 2 points below
        // the bubble, inside the 3-point margin.
        kit::paintRoundedRect(painter, area.translated(0, 1).adjusted(-1, -1, 1, 1), 6, QColor(0, 0, 0, 25));
        kit::paintRoundedRect(painter, area.translated(0, 1), 5, QColor(0, 0, 0, 26));
        kit::paintRoundedRect(painter, area, 5, palette().color(QPalette::Base));
        painter.setPen(kit::primary(this));
        painter.setFont(font());
        painter.drawText(area, Qt::AlignCenter, text_);
    }

private:
    QString text_;
    QSizeF bubble_;
};

} // namespace

Tooltip& Tooltip::shared() {
    static Tooltip* instance = new Tooltip();
    return *instance;
}

bool Tooltip::isOwnWindow(std::uint64_t windowId) {
    return OwnWindowRegistry::containsRole(windowId, tooltipRole);
}

QRectF Tooltip::screenRect(const QRectF& viewFrame, const QRectF& windowFrame) {
    return viewFrame.translated(windowFrame.topLeft());
}

// Centres the bubble along the chosen edge. For a view at (100, 200) sized 40 by 20 and a bubble
// of 60 by 18, top gives x = 120 - 30 = 90 and y = 200 - 18 - 6 = 176.
QPointF Tooltip::bubbleOrigin(const QRectF& s, QSizeF size, TooltipEdge edge) {
    const qreal w = size.width();
    const qreal h = size.height();
    switch (edge) {
    case TooltipEdge::left:
        return {s.left() - w - gap, s.center().y() - h * 0.5};
    case TooltipEdge::right:
        return {s.right() + gap, s.center().y() - h * 0.5};
    case TooltipEdge::top:
        return {s.center().x() - w * 0.5, s.top() - h - gap};
    case TooltipEdge::bottom:
        return {s.center().x() - w * 0.5, s.bottom() + gap};
    }
    return s.topLeft();
}

QPointF Tooltip::keptOnScreen(const QRectF& view, QSizeF size, TooltipEdge edge, const QRectF& screen) {
    const auto fits = [&](TooltipEdge side) {
        const QRectF bubble(bubbleOrigin(view, size, side), size);
        switch (side) {
        case TooltipEdge::left:
            return bubble.left() >= screen.left();
        case TooltipEdge::right:
            return bubble.right() <= screen.right();
        case TooltipEdge::top:
            return bubble.top() >= screen.top();
        case TooltipEdge::bottom:
            return bubble.bottom() <= screen.bottom();
        }
        return true;
    };
    const auto opposite = [](TooltipEdge side) {
        switch (side) {
        case TooltipEdge::left:
            return TooltipEdge::right;
        case TooltipEdge::right:
            return TooltipEdge::left;
        case TooltipEdge::top:
            return TooltipEdge::bottom;
        case TooltipEdge::bottom:
            return TooltipEdge::top;
        }
        return side;
    };
    // Flips only when the other side has room. With the screen top at 0 and a view from 10 to 30,
    // an 18-point bubble above would start at -14, so it goes below at 36; if neither side fits,
    // the side asked for is kept and the clamping moves it.
    if (!fits(edge) && fits(opposite(edge))) edge = opposite(edge);
    QPointF origin = bubbleOrigin(view, size, edge);
    // A bubble larger than the screen would put the upper bound below the lower, which std::clamp
    // forbids; std::max prevents that, and the bubble then starts at the screen's left or top
    // edge.
    origin.setX(
        std::clamp(origin.x(), screen.left(), std::max(screen.left(), screen.right() - size.width())));
    origin.setY(
        std::clamp(origin.y(), screen.top(), std::max(screen.top(), screen.bottom() - size.height())));
    return origin;
}

void Tooltip::show(const QString& text, const QRectF& viewFrame, const QRectF& windowFrame, TooltipEdge edge,
                   double delay, double animationDuration, qreal fontSize) {
    showTimer_.reset();
    QPointer<Tooltip> self(this);
    showTimer_ = Clock::shared().singleShot(delay, [=] {
        if (!self) return;
        MainQueue::async(
            self, [=] { self->present(text, edge, viewFrame, windowFrame, fontSize, animationDuration); });
    });
}

void Tooltip::present(const QString& text, TooltipEdge edge, const QRectF& viewFrame,
                      const QRectF& windowFrame, qreal fontSize, double animationDuration) {
    // Removes any earlier bubble without a fade, so two are never up together.
    fadeOut(0);
    if (!QGuiApplication::primaryScreen()) return;
    auto* bubble = new TooltipBubble(text, fontSize);
    const QRectF view = screenRect(viewFrame, windowFrame);
    const QScreen* screen = QGuiApplication::screenAt(view.center().toPoint());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QPointF origin = keptOnScreen(view, bubble->bubbleSize(), edge, QRectF(screen->geometry()));
    bubble->move((origin - QPointF(shadowMargin, shadowMargin)).toPoint());
    bubble->setWindowOpacity(0.0);
    tooltipWindow_ = bubble;
    bubble->show();
    fadeWindow(fade_, bubble, 0.0, 1.0, animationDuration, QEasingCurve::Linear);
}

void Tooltip::hide(double duration) {
    showTimer_.reset();
    MainQueue::async(this, [this, duration] { fadeOut(duration); });
}

void Tooltip::removeWindow() {
    fade_.stop();
    if (QWidget* window = tooltipWindow_.data()) {
        // Cleared first, so code run by hide() or the destructor already sees no tooltip window.
        tooltipWindow_ = nullptr;
        window->hide();
        delete window;
    }
}

void Tooltip::fadeOut(double duration) {
    if (!tooltipWindow_) return;
    if (!(duration > 0)) {
        removeWindow();
        return;
    }
    // Starts from the present opacity, so a fade-in cut short at 0.4 goes down from 0.4 without a
    // jump.
    fadeWindow(fade_, tooltipWindow_, tooltipWindow_->windowOpacity(), 0.0, duration, QEasingCurve::Linear,
               [this](QWidget& window) {
                   if (&window == tooltipWindow_) removeWindow();
               });
}

TooltipAttachment::TooltipAttachment(QWidget* target, TooltipOptions options, bool show)
    : QObject(target), target_(target), options_(std::move(options)), show_(show) {
    // A screen reader says what an icon-only button does, as Qt does for a widget's own tooltip.
    if (target->accessibleDescription().isEmpty()) target->setAccessibleDescription(options_.text);
    if (show_) target->installEventFilter(this);
}

QRectF TooltipAttachment::currentFrame() const {
    return QRectF(QPointF(target_->mapTo(target_->window(), QPoint(0, 0))), QSizeF(target_->size()));
}

bool TooltipAttachment::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::Enter:
            entered();
            break;
        // Hiding the target counts as leaving, so the bubble does not outlast a target that
        // vanishes under the pointer.
        case QEvent::Leave:
        case QEvent::Hide:
            left();
            break;
        default:
            break;
        }
    }
    // The event is never consumed, so the target still handles it as usual.
    return false;
}

void TooltipAttachment::entered() {
    std::optional<QRectF> frame;
    if (options_.getWindowFrame)
        frame = options_.getWindowFrame();
    else
        frame = QRectF(target_->window()->geometry());
    if (!frame) return left();
    Tooltip::shared().show(options_.text, currentFrame(), *frame, options_.edge, options_.delay,
                           options_.animationDuration, options_.fontSize);
}

void TooltipAttachment::left() {
    Tooltip::shared().hide(options_.animationDuration);
}

} // namespace vl
