#include "Components/ScreenKeeper.h"

#include "Platform/WindowSystem.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <map>

namespace vl {

namespace {

double overlap(const QRectF& a, const QRectF& b) {
    const QRectF common = a & b;
    return common.isEmpty() ? 0 : common.width() * common.height();
}

// Frames in points are whole numbers give or take a rounding of the scale.
bool holds(const QRectF& screen, const QRectF& frame) {
    return screen.adjusted(-0.5, -0.5, 0.5, 0.5).contains(frame);
}

bool sameFrame(const QRectF& a, const QRectF& b) {
    return holds(a, b) && holds(b, a);
}

// The rectangle of `items` (through `rect`) that overlaps `frame` most; none without overlap.
template <typename T, typename Rect>
const T* mostOverlapped(const std::vector<T>& items, const QRectF& frame, Rect rect) {
    const T* best = nullptr;
    double most = 0;
    for (const T& item : items)
        if (const double area = overlap(rect(item), frame); area > most) {
            most = area;
            best = &item;
        }
    return best;
}

std::vector<ScreenKeeper::Area> currentAreas(const std::vector<ScreenRect>& screens) {
    std::vector<ScreenKeeper::Area> areas;
    for (const ScreenRect& screen : screens)
        areas.push_back({screen.toPoints(screen.frame), screen.toPoints(screen.visibleFrame)});
    return areas;
}

std::vector<QRectF> frames(const std::vector<ScreenKeeper::Area>& areas) {
    std::vector<QRectF> result;
    for (const auto& area : areas)
        result.push_back(area.frame);
    return result;
}

std::optional<QPointF> pointerInPoints(const std::vector<ScreenRect>& screens, const QPointF& pointer) {
    for (const ScreenRect& screen : screens)
        if (screen.frame.contains(pointer)) return screen.toPoints(QRectF(pointer, QSizeF())).topLeft();
    return std::nullopt;
}

} // namespace

std::optional<QRectF> ScreenKeeper::placedWhole(const QRectF& frame, const std::vector<Area>& screens,
                                                const std::vector<QRectF>& before,
                                                const std::optional<QPointF>& pointer) {
    if (screens.empty() || frame.isEmpty()) return std::nullopt;
    if (std::any_of(screens.begin(), screens.end(), [&](const Area& s) { return holds(s.frame, frame); }))
        return std::nullopt;

    const QRectF* old = mostOverlapped(before, frame, [](const QRectF& r) { return r; });
    const Area* target = nullptr;
    if (old)
        for (const Area& screen : screens)
            if (sameFrame(screen.frame, *old)) target = &screen;
    const bool screenStayed = target != nullptr;
    if (!target && pointer)
        for (const Area& screen : screens)
            if (screen.frame.contains(*pointer)) target = &screen;
    if (!target) target = mostOverlapped(screens, frame, [](const Area& s) { return s.frame; });
    if (!target) target = &screens.front();

    const QRectF& visible = target->visible.isEmpty() ? target->frame : target->visible;
    QRectF placed(frame.topLeft(), frame.size().boundedTo(visible.size()));
    if (!screenStayed && old && !old->isEmpty()) {
        // Where it was on its old screen, as a share of that screen's size.
        const QPointF share((frame.center().x() - old->left()) / old->width(),
                            (frame.center().y() - old->top()) / old->height());
        placed.moveCenter(QPointF(visible.left() + share.x() * visible.width(),
                                  visible.top() + share.y() * visible.height()));
    }
    placed.moveLeft(std::clamp(placed.left(), visible.left(), visible.right() - placed.width()));
    placed.moveTop(std::clamp(placed.top(), visible.top(), visible.bottom() - placed.height()));
    return placed;
}

bool ScreenKeeper::keeps(const QWidget& window) {
    if (!window.isWindow() || !window.isVisible() || window.isMinimized()) return false;
    // A tray icon's window lies inside the tray host's, which places it: a move would be taken
    // within the host's slot, and put the icon out of sight.
    if (window.inherits("QSystemTrayIconSys")) return false;
    const Qt::WindowType type = window.windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) return false;
    if (window.windowFlags().testFlag(Qt::WindowTransparentForInput)) return false;
    return !window.testAttribute(Qt::WA_TransparentForMouseEvents) &&
           !window.testAttribute(Qt::WA_DontShowOnScreen);
}

namespace {
ScreenKeeper* appKeeper = nullptr;
} // namespace

ScreenKeeper* ScreenKeeper::installed() {
    return appKeeper;
}

ScreenKeeper& ScreenKeeper::install() {
    static ScreenKeeper* keeper = [] {
        auto* made = new ScreenKeeper;
        appKeeper = made;
        auto changed = [made] { made->scheduleCheck(); };
        auto watch = [made, changed](QScreen* screen) {
            connect(screen, &QScreen::geometryChanged, made, changed);
            connect(screen, &QScreen::availableGeometryChanged, made, changed);
        };
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        connect(qApp, &QGuiApplication::screenAdded, made, [watch, changed](QScreen* screen) {
            watch(screen);
            changed();
        });
        connect(qApp, &QGuiApplication::screenRemoved, made, changed);
        connect(qApp, &QGuiApplication::primaryScreenChanged, made, changed);
        return made;
    }();
    return *keeper;
}

ScreenKeeper::ScreenKeeper() : before_(frames(currentAreas(WindowSystem::shared()->screens()))) {}

// One check for the several signals a change of the screens gives, after the window system's
// own copy of the screens has followed them.
void ScreenKeeper::scheduleCheck() {
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        screensChanged();
    });
}

void ScreenKeeper::screensChanged() {
    auto system = WindowSystem::shared();
    const auto screens = system->screens();
    const auto areas = currentAreas(screens);
    const auto pointer = pointerInPoints(screens, system->pointerLocation());
    // Windows without a parent first: a sheet or a dialog then moves with its parent before it
    // is checked itself.
    std::vector<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (keeps(*window)) windows.push_back(window);
    std::stable_partition(windows.begin(), windows.end(), [](QWidget* w) { return !w->parentWidget(); });
    std::map<const QWidget*, QPoint> moved;
    for (QWidget* window : windows) {
        QRect frame = window->frameGeometry();
        if (window->parentWidget())
            if (auto parent = moved.find(window->parentWidget()->window()); parent != moved.end())
                frame.translate(parent->second);
        const auto placed = placedWhole(QRectF(frame), areas, before_, pointer);
        const QRect target = placed ? placed->toRect() : frame;
        if (target == window->frameGeometry()) continue;
        moved[window] = target.topLeft() - window->frameGeometry().topLeft();
        if (target.size() != frame.size()) {
            const QSize inner = window->size() - (frame.size() - target.size());
            // A window held at a set size (a page that scrolls) is held at the smaller one: whole
            // on the screen is what lets every part of it be reached.
            if (window->minimumSize() == window->maximumSize())
                window->setFixedSize(inner);
            else
                window->resize(inner);
        }
        window->move(target.topLeft());
    }
    before_ = frames(areas);
    emit screensPlaced();
}

} // namespace vl
