#include "Components/SettingsWindowHolder.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Platform/WindowSystem.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vl {

namespace {
// Tells its holder when the user closes it; deleted on close.
class HolderWindow final : public QWidget {
public:
    explicit HolderWindow(std::function<void()> onClose) : onClose_(std::move(onClose)) {
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (onClose_) onClose_();
        event->accept();
    }

private:
    std::function<void()> onClose_;
};

// The frame the window manager adds around a window not framed yet: a title bar and thin borders.
constexpr QMargins assumedFrame(6, 32, 6, 6);

// The size a page asks for: its preferred width, and at that width the height its layout needs.
QSize wantedSize(const QWidget* page) {
    QSize size = page->sizeHint().expandedTo(page->minimumSizeHint()).expandedTo(page->minimumSize());
    size = size.boundedTo(page->maximumSize());
    if (page->hasHeightForWidth())
        size.setHeight(std::max(size.height(), page->heightForWidth(size.width())));
    return size;
}

// Holds the page and asks for the page's whole size, so that the window opens showing all of
// it; a page larger than the screen's work area scrolls. When the page grows later (a tab, a
// new row), the window grows with it as far as the work area allows.
class PageScrollArea final : public QScrollArea {
public:
    PageScrollArea(QWidget* page, QWidget* parent) : QScrollArea(parent) {
        setObjectName("pageScrollArea");
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // Pages have a set width that the window gives them where the screen allows: a window
        // held narrower, on a small monitor, scrolls sideways too.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidget(page);
        viewport()->setAutoFillBackground(false);
        page->installEventFilter(this);
        wanted_ = wantedSize(page);
    }
    QSize sizeHint() const override { return widget() ? wantedSize(widget()) : QScrollArea::sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest && !refitQueued_) {
            refitQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                refitQueued_ = false;
                growToPage();
            });
        }
        return QScrollArea::eventFilter(watched, event);
    }

private:
    void growToPage() {
        if (!widget()) return;
        const QSize wanted = wantedSize(widget());
        const bool grew = wanted.height() > wanted_.height() || wanted.width() > wanted_.width();
        wanted_ = wanted;
        if (grew) fitToPage(window(), window()->screen(), true);
    }

    QSize wanted_;
    bool refitQueued_ = false;
};
} // namespace

QMargins frameOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    if (!window->isVisible() || frame == inner) return assumedFrame;
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

QRect keptInside(QRect rect, const QRect& area) {
    rect.moveRight(std::min(rect.right(), area.right()));
    rect.moveBottom(std::min(rect.bottom(), area.bottom()));
    rect.moveLeft(std::max(rect.left(), area.left()));
    rect.moveTop(std::max(rect.top(), area.top()));
    return rect;
}

void fitToPage(QWidget* window, QScreen* screen, bool growOnly) {
    if (!window) return;
    auto* area = window->findChild<QScrollArea*>("pageScrollArea");
    if (!area || !area->widget()) {
        window->adjustSize(); // not a holder's window: its own size hint
        return;
    }
    if (!screen) screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    window->ensurePolished();
    if (window->layout()) window->layout()->activate();
    const QMargins frame = frameOf(window);
    const QRect work = screen->availableGeometry().marginsRemoved(frame);
    // The window's margins around the scroll area.
    const QMargins margins = window->layout() ? window->layout()->contentsMargins() : QMargins();
    QSize size = wantedSize(area->widget()) +
                 QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    if (size.height() > work.height()) size = QSize(size.width() + bar, work.height());
    size.setWidth(std::min(size.width(), work.width()));
    if (growOnly) size = size.expandedTo(window->size()).boundedTo(work.size());
    if (!window->isVisible()) {
        window->resize(size);
        return;
    }
    // Kept inside the work area with its frame: a window that grew past its bottom or right edge
    // moves back in. Its inside is placed, which holds whether or not the frame is known yet.
    const QRect placed = keptInside(QRect(window->geometry().topLeft(), size), work);
    if (placed != window->geometry()) window->setGeometry(placed);
}

void moveFrameTo(QWidget* window, QPoint frameTopLeft) {
    // A window not on the server yet is placed by its frame once the window manager tells it.
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        window->move(frameTopLeft);
        return;
    }
    const QMargins frame = frameOf(window);
    window->setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), window->size()));
}

SettingsWindowHolder::SettingsWindowHolder(QString source, QString titleKey, PageFactory page)
    : source_(std::move(source)), titleKey_(std::move(titleKey)), page_(std::move(page)) {}

SettingsWindowHolder::~SettingsWindowHolder() {
    // Holders are process-wide; past the application's end their windows are left alone.
    if (window_ && QCoreApplication::instance()) delete window_.data();
}

void SettingsWindowHolder::show() {
    NotificationCenter::shared().post(
        "FunctionExecuted", {{"source", source_.isEmpty() ? localized(titleKey_) + "Setting" : source_}});
    if (window_) {
        bringBack(window_);
        return;
    }
    auto* window = new HolderWindow([this] {
        windowWillClose();
        window_.clear();
    });
    window->setWindowTitle(localized(titleKey_) + " - " + QApplication::applicationName());
    auto* layout = new QVBoxLayout(window);
    // The page's factory may set the window's margins; the page goes into the scroll area after.
    QWidget* page = page_ ? page_(window) : new QWidget(window);
    layout->addWidget(new PageScrollArea(page, window));
    // The window takes the size fitToPage gives it: a layout would hold it at the page's minimum.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    window_ = window;
    prepareWindow(window);
    fitToPage(window, QGuiApplication::screenAt(QCursor::pos()));
    presentCenteredUnderPointer(window);
}

void holdFixedSizePage(QWidget* window, QWidget* page) {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScrollArea(page, window));
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    fitToPage(window, QGuiApplication::screenAt(QCursor::pos()));
    window->setFixedSize(window->size());
}

QRect centredIn(const QRect& area, QSize size) {
    // Not from area.center(), which lies half a point before the middle: a frame as wide as a
    // scaled monitor's work area would start a point before it, in no monitor's points.
    return {area.left() + std::max(0, (area.width() - size.width()) / 2),
            area.top() + std::max(0, (area.height() - size.height()) / 2), size.width(), size.height()};
}

void presentCenteredUnderPointer(QWidget* window) {
    // The frame, title bar included, is centred in the work area.
    if (auto* screen = QGuiApplication::screenAt(QCursor::pos())) {
        const QRect framed = QRect(QPoint(0, 0), window->size()).marginsAdded(frameOf(window));
        moveFrameTo(window, centredIn(screen->availableGeometry(), framed.size()).topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void bringBack(QWidget* window) {
    if (!window) return;
    // A window left on another workspace comes to this one, before it is mapped again.
    if (window->testAttribute(Qt::WA_WState_Created) && window->isVisible())
        WindowSystem::shared()->moveToCurrentDesktop(WindowNumber(window->winId()));
    // Raising and activating leave a minimised window minimised: mapping it again restores it.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void SettingsWindowHolder::close() {
    if (window_) window_->close();
}

QWidget* makeEnableSwitchPage(QWidget* parent, const QString& titleKey, const QString& enableKey,
                              bool enabledWhenAbsent, const QString& notification) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(localized(titleKey), page);
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    title->setFont(font);
    auto* enable = new QCheckBox(localized("vantaloop.settings.feature.enabled"), page);
    enable->setChecked(SettingsStore::shared().boolOr(enableKey, enabledWhenAbsent));
    QObject::connect(enable, &QCheckBox::toggled, page, [enableKey, notification](bool on) {
        SettingsStore::shared().setValue(enableKey, on);
        NotificationCenter::shared().post(notification);
    });
    layout->addWidget(title);
    layout->addWidget(enable);
    layout->addStretch();
    return page;
}

} // namespace vl
