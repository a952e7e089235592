/*
 * Picks the window under a point for a drag or resize, and raises it once taken. takeWindowAt
 * looks the window up, reads its live state and holds its frame, and gives a Taken only when each
 * of these succeeds. bringForward then works from that Taken's record and element, so no state is
 * kept here between calls.
 */
#include "Magnet/WindowTaking.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Components/Toast.h"
#include "Input/Windows/SwiftManager.h"
#include "Input/Windows/WindowActivator.h"
#include "Input/Windows/WindowFind.h"
#include "Magnet/Magnet.h"
#include "Platform/ScreenPoints.h"

#include <QGuiApplication>
#include <QIcon>
#include <QStyleHints>

namespace vl::WindowTaking {

bool isPastDragDistance(const QPointF& pressed, const QPointF& pointer) {
    // The distance is in Qt's points; the pointer's places are in the desktop's pixels.
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    // Both points are converted before the subtraction, and the horizontal and vertical parts add
    // up: with a distance of 10, a move of 6 across and 4 down already counts.
    return (toPoints(pointer) - toPoints(pressed)).manhattanLength() >= distance;
}

Attempt takeWindowAt(const QPointF& point, bool refuseFullScreen) {
    const auto found = WindowFind::windowAt(point);
    if (!found) return {};
    // The lookup may come without an element, which is then searched for; a window that still has
    // none is refused, not reported as noWindow.
    const auto element = found->element ? found->element : WindowActivator::findAXWindow(*found);
    if (!element) return {Outcome::refused, std::nullopt};
    // The window must still answer; its state decides whether it may be taken.
    const auto live = WindowSystem::shared()->window(*element);
    if (!live || (refuseFullScreen && live->fullScreen)) return {Outcome::refused, std::nullopt};
    const auto held = WindowSystem::shared()->holdFrame(*element);
    if (!held) return {Outcome::refused, std::nullopt};
    Taken taken;
    taken.frame = *held;
    taken.record.pid = found->pid;
    taken.record.wid = found->wid;
    taken.record.app = found->app;
    // From the live reading, not the earlier lookup.
    taken.record.bounds = live->bounds;
    taken.record.element = *element;
    taken.element = *element;
    return {Outcome::taken, taken};
}

void bringForward(const Taken& taken, const QString& messageFormat) {
    NotificationCenter::shared().post(
        QStringLiteral("FunctionExecuted"),
        {{QStringLiteral("source"), localized("vantaloop.struct.feature.magnet.title")}});
    SwiftManager::shared().bringToFront(taken.record, taken.element, {});
    if (Magnet::magnetTip())
        Toast::showPersistent(messageFormat.arg(taken.record.app),
                              QIcon(QStringLiteral(":/Icons/StatusBarIcon.svg")), taken.record.bounds);
}

} // namespace vl::WindowTaking
