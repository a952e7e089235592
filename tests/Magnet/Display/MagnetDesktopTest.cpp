// Moving and resizing a real xterm on the X desktop: the chord held with XTest, the pointer
// moved, the frame read back through the window manager.
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Input/Display/KeymapOption.h"
#include "Input/Display/X11TestDesktop.h"
#include "Input/InputEventManager.h"
#include "Input/Windows/Display/DesktopClients.h"
#include "Input/Windows/WindowFind.h"
#include "Magnet/Magnet.h"
#include "Magnet/MagnetMonitor.h"
#include "Platform/X11/X11InputSource.h"
#include "support/Display.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

using namespace vl;

namespace {

// X key codes by position (evdev + 8).
constexpr std::uint8_t kXControlL = 29 + 8;
constexpr std::uint8_t kXAltL = 56 + 8;
constexpr std::uint8_t kXShiftL = 42 + 8;
constexpr std::uint8_t kXKeyX = 45 + 8;
constexpr std::uint8_t kXSuperL = 125 + 8;

class MagnetDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        system = x11::X11WindowSystem::open();
        source = x11::X11InputSource::create();
        ASSERT_NE(system, nullptr);
        ASSERT_NE(source, nullptr);
        WindowSystem::setShared(system);
        InputEventManager::shared().setSource(source);
        auto& store = SettingsStore::shared();
        for (const QString key : {"magnet", "magnetDragShortcut", "magnetResizeShortcut", "magnetTip"})
            store.remove(key);
        for (const GridType type : kAllGridTypes)
            store.setValue(gridKey(type), false);
        Magnet::shared().start();
        waiter = std::make_unique<ChangeWaiter>();

        client = std::make_unique<XtermClient>("vl-magnet", 200, 150);
        ASSERT_TRUE(waiter->waitFor([&] {
            for (const auto& d : WindowFind::allWindows(false, true))
                if (d.title == QStringLiteral("vl-magnet") && system->activeWindow() == d.wid) window = d;
            return window.wid != 0;
        })) << "the xterm never showed";
        waiter->follow(window.wid);
    }

    void TearDown() override {
        for (const std::uint8_t key : {kXControlL, kXAltL, kXShiftL, kXSuperL, test::kXCapsLock})
            injector.key(key, false);
        Magnet::shared().stopIfRunning();
        client.reset();
        InputEventManager::shared().removeAllListeners();
        InputEventManager::shared().setSource(nullptr);
        WindowSystem::setShared(nullptr);
    }

    QRectF frame() {
        const auto info = system->window(window.wid);
        return info ? info->bounds : QRectF();
    }
    QPointF pointer() { return system->pointerLocation(); }
    // Puts the pointer somewhere without a movement event, then nudges it one point right so that
    // exactly one movement is reported, from a known place.
    void pointTo(QPointF at) {
        injector.moveTo(int(at.x()) - 1, int(at.y()));
        injector.moveBy(1, 0);
    }
    bool waitFor(const std::function<bool()>& condition) { return waiter->waitFor(condition, 5000); }
    // Holds the chord with the pointer over the window, then makes the first movement, which
    // takes the window; true once the engine listens and has taken it.
    bool takeForDrag(std::initializer_list<std::uint8_t> chord = {kXControlL, kXAltL}) {
        const auto& drag = MagnetMonitor::shared().drag();
        return holdAndTake(
            chord, [&] { return drag.isMouseMoveListening(); }, [&] { return drag.isDraggingWindow(); });
    }
    bool holdAndTake(std::initializer_list<std::uint8_t> chord, const std::function<bool()>& listening,
                     const std::function<bool()>& taken) {
        const QPointF centre = frame().center();
        injector.moveTo(int(centre.x()), int(centre.y()));
        for (const std::uint8_t key : chord)
            injector.key(key, true);
        if (!waitFor(listening)) return false;
        // Past the drag distance: a window is taken only then. The distance is in Qt's points,
        // two pixels each on a 2x desktop.
        const qreal past =
            (QGuiApplication::styleHints()->startDragDistance() + 2) * qApp->devicePixelRatio();
        pointTo(centre + QPointF(std::max(20.0, std::ceil(past)), 0));
        return waitFor(taken);
    }

    std::shared_ptr<x11::X11WindowSystem> system;
    std::shared_ptr<x11::X11InputSource> source;
    std::unique_ptr<ChangeWaiter> waiter;
    std::unique_ptr<XtermClient> client;
    test::Injector injector;
    WindowData window;
};

} // namespace

TEST_F(MagnetDesktop, CtrlAltDragMovesTheXtermByThePointersMove) {
    const QRectF start = frame();
    const auto& drag = MagnetMonitor::shared().drag();
    ASSERT_TRUE(takeForDrag());
    const QPointF taken = drag.dragStartPosition();
    EXPECT_EQ(frame(), start) << "taking the window does not move it";

    pointTo(taken + QPointF(120, 70));
    const QPointF end = pointer();
    const QRectF expected(start.topLeft() + (end - taken), start.size());
    EXPECT_TRUE(waitFor([&] { return frame() == expected; }))
        << "frame " << frame().x() << "," << frame().y() << " expected " << expected.x() << ","
        << expected.y();

    injector.key(kXAltL, false);
    injector.key(kXControlL, false);
    ASSERT_TRUE(waitFor([] { return !MagnetMonitor::shared().isActive(); }));
    EXPECT_FALSE(drag.isMouseMoveListening());
    // Released: moving on leaves the window where it is.
    pointTo(end + QPointF(50, 50));
    test::pumpFor(200);
    EXPECT_EQ(frame(), expected);
}

TEST_F(MagnetDesktop, DraggedLeftEdgeSnapsExactlyOntoTheScreensMiddleLine) {
    SettingsStore::shared().setValue("magnet2x2", true);
    NotificationCenter::shared().post("MagnetConfigChanged");
    const QRectF area = system->screens().front().visibleFrame;
    const double middle = area.x() + area.width() / 2;
    const QRectF start = frame();
    const auto& drag = MagnetMonitor::shared().drag();
    ASSERT_TRUE(takeForDrag());
    const QPointF taken = drag.dragStartPosition();
    // The left edge would land 8 points right of the middle line: within the snapping distance.
    pointTo(taken + QPointF(middle + 8 - start.x(), 0));
    EXPECT_TRUE(waitFor([&] { return frame().x() == middle; }))
        << "left edge at " << frame().x() << ", line " << middle;
    EXPECT_EQ(frame().y(), start.y());
    EXPECT_EQ(frame().size(), start.size());
}

TEST_F(MagnetDesktop, AltShiftResizeBringsTheBottomRightCornerToThePointer) {
    const QRectF start = frame();
    const auto& resize = MagnetMonitor::shared().resize();
    ASSERT_TRUE(holdAndTake(
        {kXAltL, kXShiftL}, [&] { return resize.isMouseMoveListening(); },
        [&] { return resize.isResizingWindow(); }));

    pointTo(start.bottomRight() + QPointF(150, 90));
    const QPointF end = pointer();
    // The terminal rounds its size to whole character cells.
    const auto near = [&] {
        const QRectF f = frame();
        return f.topLeft() == start.topLeft() && std::abs(f.right() - end.x()) < 20 &&
               std::abs(f.bottom() - end.y()) < 20;
    };
    EXPECT_TRUE(waitFor(near)) << "frame " << frame().width() << "x" << frame().height() << " pointer "
                               << end.x() << "," << end.y();
    EXPECT_GT(frame().width(), start.width() + 100);
    injector.key(kXShiftL, false);
    injector.key(kXAltL, false);
    EXPECT_TRUE(waitFor([] { return !MagnetMonitor::shared().isActive(); }));
}

TEST_F(MagnetDesktop, AChordUsedForAKeyboardShortcutMovesNoWindow) {
    const QRectF start = frame();
    const QPointF centre = start.center();
    injector.moveTo(int(centre.x()), int(centre.y()));
    injector.key(kXControlL, true);
    injector.key(kXAltL, true);
    ASSERT_TRUE(waitFor([] { return MagnetMonitor::shared().isActive(); }));
    injector.tap(kXKeyX);
    ASSERT_TRUE(waitFor([] { return MagnetMonitor::shared().waitsForRelease(); }));
    pointTo(centre + QPointF(180, 60));
    pointTo(centre + QPointF(200, 80));
    test::pumpFor(200);
    EXPECT_EQ(frame(), start) << "the window followed a shortcut's chord";
    injector.key(kXAltL, false);
    injector.key(kXControlL, false);
    EXPECT_TRUE(waitFor([] { return !MagnetMonitor::shared().waitsForRelease(); }));
}

// However the pointer moves (relative steps, XTest absolute steps as remote desktops send them,
// warps as `xdotool mousemove` makes them), a few points of jitter with Alt+Shift held resize
// nothing, and a move past the drag distance takes the window.
TEST_F(MagnetDesktop, AltShiftTakesTheWindowOnlyPastTheDragDistanceForEveryKindOfStep) {
    enum class Step { relative, absolute, warp };
    for (const Step kind : {Step::relative, Step::absolute, Step::warp}) {
        SCOPED_TRACE(kind == Step::relative ? "relative" : kind == Step::absolute ? "absolute" : "warp");
        const QRectF start = frame();
        const QPointF centre = start.center();
        injector.moveTo(int(centre.x()), int(centre.y()));
        QPoint at = centre.toPoint();
        const auto step = [&](QPoint by) {
            at += by;
            if (kind == Step::relative) injector.moveBy(by.x(), by.y());
            if (kind == Step::absolute) injector.moveTo(at.x(), at.y());
            if (kind == Step::warp) injector.warpTo(at.x(), at.y());
            test::pumpFor(20);
        };
        injector.key(kXAltL, true);
        injector.key(kXShiftL, true);
        ASSERT_TRUE(waitFor([] { return MagnetMonitor::shared().resize().isMouseMoveListening(); }));
        // About 7 points of unsteady hand.
        for (const QPoint by : {QPoint(3, 1), QPoint(-2, 3), QPoint(4, -2), QPoint(-3, 2)})
            step(by);
        test::pumpFor(200);
        EXPECT_FALSE(MagnetMonitor::shared().resize().isResizingWindow());
        EXPECT_EQ(frame(), start);

        for (int i = 0; i < 4; ++i)
            step(QPoint(10, 5));
        EXPECT_TRUE(waitFor([] { return MagnetMonitor::shared().resize().isResizingWindow(); }))
            << "the window was not taken";
        injector.key(kXShiftL, false);
        injector.key(kXAltL, false);
        ASSERT_TRUE(waitFor([] { return !MagnetMonitor::shared().isActive(); }));
    }
}

TEST_F(MagnetDesktop, TheDragChordFollowsTheKeysAsTheKeyboardMapsThem) {
    struct Case {
        const char* option;
        std::initializer_list<std::uint8_t> chord; // the keys that now type Control and Alt
    };
    const Case cases[] = {{"ctrl:nocaps", {test::kXCapsLock, kXAltL}},
                          {"altwin:swap_alt_win", {kXControlL, kXSuperL}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        test::KeymapOption option(QString::fromLatin1(c.option));
        ASSERT_TRUE(option.ok());
        const QRectF start = frame();
        const auto& drag = MagnetMonitor::shared().drag();
        ASSERT_TRUE(takeForDrag(c.chord));
        const QPointF taken = drag.dragStartPosition();
        pointTo(taken + QPointF(-60, 40));
        const QPointF end = pointer();
        const QRectF expected(start.topLeft() + (end - taken), start.size());
        EXPECT_TRUE(waitFor([&] { return frame() == expected; }));
        for (const std::uint8_t key : c.chord)
            injector.key(key, false);
        ASSERT_TRUE(waitFor([] { return !MagnetMonitor::shared().isActive(); }));
    }
    // Alt and Super swapped: Control with the key in Alt's place holds no chord.
    test::KeymapOption option(QStringLiteral("altwin:swap_alt_win"));
    const QPointF centre = frame().center();
    injector.moveTo(int(centre.x()), int(centre.y()));
    injector.key(kXControlL, true);
    injector.key(kXAltL, true);
    pointTo(centre + QPointF(40, 0));
    test::pumpFor(200);
    EXPECT_FALSE(MagnetMonitor::shared().isActive());
}
