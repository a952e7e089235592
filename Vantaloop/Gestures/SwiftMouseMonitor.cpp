#include "Gestures/SwiftMouseMonitor.h"

#include "Base/NotificationCenter.h"
#include "Gestures/GestureHooks.h"
#include "Gestures/SwiftMouse.h"
#include "Gestures/SwiftMouseManager.h"
#include "Gestures/SwiftMouseOverlayWin.h"
#include "Input/InputEventManager.h"
#include "Input/Windows/OwnWindowAt.h"
#include "Input/Windows/WindowFind.h"

#include <QApplication>
#include <QLineF>

namespace vl {

namespace {
using namespace SwiftMouseDrag;

// A press on a window of ours (or while one of our menus is open) belongs to that window: its
// menus and sheets open on a right click, and nothing it shows gives way to a gesture.
bool pressOnOwnWindow(const QPointF& location) {
    return QApplication::activePopupWidget() != nullptr || isOwnWindowAt(location);
}

bool switcherShownOutsideSelectMode() {
    return !SwiftMouse::switcherSelectMode() && gesture::call(gestureHooks().isSwitcherShown);
}
} // namespace

SwiftMouseMonitor& SwiftMouseMonitor::shared() {
    static SwiftMouseMonitor monitor(InputEventManager::shared(), SwiftMouseOverlayWin::shared());
    return monitor;
}

SwiftMouseMonitor::SwiftMouseMonitor(InputEventManager& input, SwiftMouseOverlayWin& overlay)
    : input_(input), overlay_(overlay) {}

SwiftMouseMonitor::~SwiftMouseMonitor() {
    stop();
}

void SwiftMouseMonitor::start() {
    stop();
    listener_ = std::make_shared<MouseListener>(
        std::vector<MouseEventType>{MouseEventType::rightDown, MouseEventType::rightDragged,
                                    MouseEventType::rightUp},
        [this](MouseEventType type, const InputEvent& event) { return handleMouseEvent(type, event); });
    input_.addMouseListener(listener_);
    claim_ = input_.claimRightButton();
}

void SwiftMouseMonitor::stop() {
    if (!listener_) return;
    input_.removeMouseListener(listener_);
    listener_.reset();
    claim_.reset();
    resend_.reset();
}

void SwiftMouseMonitor::reset() {
    const bool holdsButton = !std::holds_alternative<Idle>(state_);
    endStroke();
    if (!holdsButton || !listener_) return;
    // The desktop keeps the button grabbed until its release; giving the claim back ends that
    // grab (a press still held goes to the application), and the next press is claimed again.
    claim_.reset();
    claim_ = input_.claimRightButton();
}

void SwiftMouseMonitor::endStroke() {
    overlay_.hide();
    state_ = Idle{};
}

const InputEvent* SwiftMouseMonitor::handleMouseEvent(MouseEventType type, const InputEvent& event) {
    switch (type) {
    case MouseEventType::rightDown:
        return handleRightMouseDown(event);
    case MouseEventType::rightDragged:
        return handleRightMouseDragged(event);
    case MouseEventType::rightUp:
        return handleRightMouseUp(event);
    default:
        return &event;
    }
}

const InputEvent* SwiftMouseMonitor::handleRightMouseDown(const InputEvent& event) {
    // Our own re-posted click goes on to the application.
    if (event.synthetic) return &event;
    // Without the button nothing can be kept from the application: no stroke, no click re-posted.
    if (!claim_.isAvailable()) return &event;
    if (pressOnOwnWindow(event.location)) {
        if (std::holds_alternative<Dragging>(state_)) overlay_.hide();
        state_ = Idle{}; // its drags and release pass as well
        return &event;
    }
    NotificationCenter::shared().post(QStringLiteral("GestureStarted"));
    // A new press ends whatever the last one left behind, also a stroke's overlay.
    if (std::holds_alternative<Dragging>(state_)) overlay_.hide();
    state_ = Idle{};
    targetWindow_ = WindowFind::windowAt(event.location);
    if (targetWindow_ && targetWindow_->bundleIdentifier &&
        SwiftMouseManager::shared().isExcluded(*targetWindow_->bundleIdentifier))
        return &event; // idle: its drags and release pass as well
    state_ = Waiting{event.location, Clock::shared().monotonic()};
    return nullptr;
}

const InputEvent* SwiftMouseMonitor::handleRightMouseDragged(const InputEvent& event) {
    if (std::holds_alternative<Idle>(state_)) return &event;
    if (event.rightPressPassedOn) {
        // The desktop gave the press to the application (held still too long): not a gesture.
        endStroke();
        return &event;
    }
    const QPointF location = event.location;
    if (auto* waiting = std::get_if<Waiting>(&state_)) {
        if (QLineF(waiting->point, location).length() < SwiftMouse::gestureDistance()) return nullptr;
        const QPointF start = waiting->point;
        state_ = Dragging{start, location, {start, location}};
        stroke_.reset(start);
        stroke_.add(location);
        overlay_.show(start);
        overlay_.addPoint(location);
        return nullptr;
    }
    auto& dragging = std::get<Dragging>(state_);
    dragging.path.push_back(location);
    dragging.currentPoint = location;
    stroke_.add(location);
    overlay_.addPoint(location);
    followSwitcher(location);
    return nullptr;
}

void SwiftMouseMonitor::followSwitcher(const QPointF& location) {
    const auto& hooks = gestureHooks();
    if (SwiftMouse::switcherSelectMode() || !gesture::call(hooks.isSwitcherEnabled)) return;
    if (gesture::call(hooks.isSwitcherShown)) {
        if (hooks.hoverSwitcherItem) hooks.hoverSwitcherItem(location);
        return;
    }
    const auto directions = stroke_.directions(SwiftMouse::gestureDistance());
    if (matches(SwiftMouse::switcherGesture(), directions))
        openSwitcher(rawValue(directions.back()), location);
}

void SwiftMouseMonitor::openSwitcher(const std::optional<QString>& direction, const QPointF& anchor) {
    const auto& hooks = gestureHooks();
    if (gesture::call(hooks.isSwitcherLoading) || !hooks.openSwitcherForStroke) return;
    hooks.openSwitcherForStroke(direction, anchor);
}

const InputEvent* SwiftMouseMonitor::handleRightMouseUp(const InputEvent& event) {
    if (event.synthetic) return &event;
    const QPointF location = event.location;
    if (switcherShownOutsideSelectMode()) {
        if (const auto& finish = gestureHooks().finishSwitcher) finish(location);
        endStroke();
        return nullptr;
    }
    if (std::holds_alternative<Idle>(state_)) return &event;
    if (std::holds_alternative<Waiting>(state_)) {
        state_ = Idle{};
        // The desktop already handed the press over: the release goes the same way.
        if (event.rightPressPassedOn) return &event;
        resend_ = Clock::shared().singleShot(
            kResendDelay, [this, flags = event.flags, location] { resendRightClick(flags, location); });
        return nullptr;
    }
    const Dragging dragging = std::get<Dragging>(state_);
    overlay_.hide();
    const double distance = SwiftMouse::gestureDistance();
    const auto directions = stroke_.directions(distance);
    state_ = Idle{};
    if (QLineF(dragging.startPoint, location).length() >= distance || directions.size() >= 2)
        performAction(directions, location);
    targetWindow_.reset();
    return nullptr;
}

void SwiftMouseMonitor::resendRightClick(std::uint64_t flags, QPointF location) {
    const auto& source = input_.source();
    if (!source) return;
    InputEvent click;
    click.type = EventType::RightMouseDown;
    click.button = MouseButton::Right;
    click.flags = flags;
    click.location = location;
    source->post(click);
    click.type = EventType::RightMouseUp;
    source->post(click);
}

} // namespace vl
