#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Input/Display/X11TestDesktop.h"
#include "Input/InputEventManager.h"
#include "Input/Windows/Display/DesktopClients.h"
#include "Input/Windows/WindowFind.h"
#include "Platform/X11/X11InputSource.h"
#include "Platform/X11/X11OverlayStacking.h"
#include "Platform/X11/XConnection.h"
#include "Slide/Slide.h"
#include "Slide/SlideGeometry.h"
#include "Slide/SlideMonitor.h"
#include "support/Display.h"
#include "support/Monitors.h"
#include "support/Screenshots.h"

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using namespace vl;
using namespace vl::test;

namespace {

constexpr std::uint8_t kXSpace = 57 + 8;

class SlideDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        // The default settings: openbox keeps a wider strip of a window on screen at the sides
        // (about 36 points) than the default margin of 10.
        SettingsStore::useFile(dir.filePath("defaults.json"));
        Slide::writeMissingDefaults();
        system = x11::X11WindowSystem::open();
        ASSERT_NE(system, nullptr);
        WindowSystem::setShared(system);
        source = x11::X11InputSource::create();
        ASSERT_TRUE(source) << "XInput 2.2 and XTest are needed";
        InputEventManager::shared().setSource(source);
        stacking = x11::X11OverlayStacking::open();
        ASSERT_NE(stacking, nullptr);
        OverlayStacking::setShared(stacking);
        waiter = std::make_unique<ChangeWaiter>();
        monitor = std::make_unique<SlideMonitor>();
        monitor->setRecordPath({});
        monitor->setToastSink([this](const QString& text, double) { toasts << text; });
        monitor->start();
    }
    void TearDown() override {
        if (monitor) monitor->stop();
        monitor.reset();
        InputEventManager::shared().removeAllListeners();
        InputEventManager::shared().setSource(nullptr);
        client.reset();
        source.reset();
        OverlayStacking::setShared(nullptr);
        stacking.reset();
        WindowSystem::setShared(nullptr);
        SettingsStore::useFile({});
    }

    // Keeps the pointer moving by a point around (x, y) until the condition holds: the tap
    // hands on at most one plain move per "slideDelay".
    bool hoverUntil(int x, int y, const std::function<bool()>& condition) {
        int step = 0;
        return waiter->waitFor([&] {
            injector.moveTo(x, y + (step++ % 2));
            return condition();
        });
    }

    // An xterm at the point, once the window manager lists it as the active window.
    std::optional<WindowData> openXterm(const QString& title, int x = 5, int y = 150) {
        client = std::make_unique<XtermClient>(title, x, y);
        std::optional<WindowData> window;
        const bool shown = waiter->waitFor([&] {
            for (auto& d : WindowFind::allWindows(false, true))
                if (d.title == title) window = d;
            return window && system->activeWindow() == window->wid;
        });
        if (!shown) return std::nullopt;
        waiter->follow(window->wid);
        return window;
    }

    std::optional<QRectF> frame(WindowNumber wid) {
        const auto info = system->window(wid);
        return info ? std::optional(info->bounds) : std::nullopt;
    }

    // Puts the window 5 points from the screen's edge; its frame once it is there.
    std::optional<QRectF> putAtEdge(WindowNumber wid, DockAreaType edge) {
        const QRectF screen = system->screens().front().frame;
        QRectF at = *frame(wid);
        if (edge == DockAreaType::left) at.moveLeft(screen.left() + 5);
        if (edge == DockAreaType::right) at.moveRight(screen.right() - 5);
        if (edge == DockAreaType::bottom) at.moveBottom(screen.bottom() - 5);
        system->setFrame(wid, at);
        const bool there = waiter->waitFor([&] {
            const auto f = frame(wid);
            return f && nearRect(*f, at, 2);
        });
        return there ? frame(wid) : std::nullopt;
    }

    // Shift+Space with the pointer over the middle of the frame.
    void pressShortcutOver(const QRectF& window) {
        injector.moveTo(int(window.center().x()), int(window.center().y()));
        injector.key(kXShiftL, true);
        injector.tap(kXSpace);
        injector.key(kXShiftL, false);
    }

    QTemporaryDir dir;
    std::shared_ptr<x11::X11WindowSystem> system;
    std::shared_ptr<x11::X11InputSource> source;
    std::shared_ptr<x11::X11OverlayStacking> stacking;
    std::unique_ptr<ChangeWaiter> waiter;
    std::unique_ptr<SlideMonitor> monitor;
    std::unique_ptr<XtermClient> client;
    Injector injector;
    QStringList toasts;
};

} // namespace

// At each edge with the default settings: the shortcut over the xterm records it, the pointer
// leaving it slides it away (at the sides as far as openbox lets it go), the pointer at the edge
// brings it back, and the shortcut again ends the slide with the xterm where it was.
TEST_F(SlideDisplayTest, DefaultSettingsSlideAnXtermAwayAndBackAtEachEdge) {
    const QRectF screen = system->screens().front().frame;
    for (const DockAreaType edge : {DockAreaType::left, DockAreaType::right, DockAreaType::bottom}) {
        const char* name = edge == DockAreaType::left    ? "left"
                           : edge == DockAreaType::right ? "right"
                                                         : "bottom";
        SCOPED_TRACE(name);
        toasts.clear();
        auto window = openXterm(QString("vl-slide-") + name, 500, 150);
        ASSERT_TRUE(window) << "the xterm never showed";
        const auto atEdge = putAtEdge(window->wid, edge);
        ASSERT_TRUE(atEdge) << "the xterm was not put at its edge";
        const QRectF shown = *atEdge;

        pressShortcutOver(shown);
        ASSERT_TRUE(pumpUntil([&] { return monitor->hiddenWindows().size() == 1; }, 3000))
            << "shortcut not seen";
        EXPECT_EQ(monitor->hiddenWindows()[0]->dockInfo.mainDockArea, edge);

        // Away from the window: it slides off its edge, mostly hidden.
        const auto offScreen = [&] {
            const auto f = frame(window->wid);
            if (!f) return false;
            const QRectF visible = f->intersected(screen);
            return edge == DockAreaType::bottom ? visible.height() <= 40 && f->x() == shown.x()
                                                : visible.width() <= 40 && std::abs(f->y() - shown.y()) <= 2;
        };
        const bool slid = hoverUntil(900, 400, [&] {
            return offScreen() && !monitor->hiddenWindows().empty() &&
                   SlideGeometry::isHidden(*monitor->hiddenWindows()[0], *frame(window->wid));
        });
        ASSERT_TRUE(slid) << "at " << frame(window->wid).value_or(QRectF()).x() << ","
                          << frame(window->wid).value_or(QRectF()).y() << " toasts "
                          << toasts.join("; ").toStdString();
        EXPECT_FALSE(toasts.contains(localized("slide.message.refused")));

        // The pointer at the edge along the window reveals it.
        const QPoint reveal = edge == DockAreaType::left ? QPoint(0, int(shown.center().y()))
                              : edge == DockAreaType::right
                                  ? QPoint(int(screen.right()) - 1, int(shown.center().y()))
                                  : QPoint(int(shown.center().x()), int(screen.bottom()) - 1);
        const auto atShown = [&] {
            const auto f = frame(window->wid);
            return f && std::abs(f->x() - shown.x()) <= 2 && std::abs(f->y() - shown.y()) <= 2;
        };
        EXPECT_TRUE(hoverUntil(reveal.x(), reveal.y(), atShown)) << "not revealed";
        // Away again hides it.
        EXPECT_TRUE(hoverUntil(900, 400, offScreen)) << "not hidden again";

        // The shortcut over the revealed window ends the slide.
        EXPECT_TRUE(hoverUntil(reveal.x(), reveal.y(), atShown)) << "not revealed again";
        pressShortcutOver(shown);
        EXPECT_TRUE(pumpUntil([&] { return monitor->hiddenWindows().empty(); }, 3000)) << "not unslid";
        EXPECT_TRUE(waiter->waitFor(atShown)) << "not back where it was";
        client.reset();
        ASSERT_TRUE(waiter->waitFor([&] { return !system->window(window->wid); }))
            << "the xterm never closed";
    }
}

// Two monitors side by side: at the edge where they meet, on either side, the shortcut leaves
// the xterm where it is and the message says that edge leads onto the other screen.
TEST_F(SlideDisplayTest, TwoMonitorsTheEdgeBetweenThemIsRefusedAsShared) {
    VL_REQUIRE_TWO_MONITORS();
    const auto screens = system->screens();
    ASSERT_GE(screens.size(), 2u);
    const QRectF first = screens[0].frame;
    auto window = openXterm(QStringLiteral("vl-slide-shared"), 500, 150);
    ASSERT_TRUE(window) << "the xterm never showed";
    for (const bool onFirst : {true, false}) {
        SCOPED_TRACE(onFirst ? "the first monitor's right edge" : "the second monitor's left edge");
        QRectF at = *frame(window->wid);
        if (onFirst)
            at.moveRight(first.right() - 5);
        else
            at.moveLeft(first.right() + 5);
        system->setFrame(window->wid, at);
        ASSERT_TRUE(waiter->waitFor([&] {
            const auto f = frame(window->wid);
            return f && nearRect(*f, at, 2);
        }));
        toasts.clear();
        pressShortcutOver(at);
        ASSERT_TRUE(pumpUntil([&] { return !toasts.isEmpty(); }, 3000)) << "shortcut not seen";
        EXPECT_EQ(toasts, QStringList{localized("slide.message.shared_edge")});
        EXPECT_TRUE(monitor->hiddenWindows().empty());
    }
}

// Two monitors side by side: an xterm parked at the right monitor's outer edge stays parked, at the
// left monitor's edge, while the right one is unplugged (xrandr), and goes back to its own monitor,
// parked at the same edge, when it is plugged in again; revealed there, it shows where it was.
TEST_F(SlideDisplayTest, TwoMonitorsAWindowParkedOnAMonitorThatGoesIsParkedThereAgainWhenItReturns) {
    VL_REQUIRE_TWO_MONITORS();
    const Monitor right = monitors().back();
    const QRectF left = system->screens().front().frame;
    auto window = openXterm(QStringLiteral("vl-slide-away"), right.frame.x() + 400, 150);
    ASSERT_TRUE(window) << "the xterm never showed";
    QRectF shown = *frame(window->wid);
    shown.moveRight(right.frame.x() + right.frame.width() - 5);
    system->setFrame(window->wid, shown);
    ASSERT_TRUE(waiter->waitFor([&] {
        const auto f = frame(window->wid);
        return f && nearRect(*f, shown, 2);
    })) << "the xterm was not put at the right monitor's edge";
    shown = *frame(window->wid);
    pressShortcutOver(shown);
    ASSERT_TRUE(pumpUntil([&] { return monitor->hiddenWindows().size() == 1; }, 3000)) << "shortcut not seen";
    // Parked at `edge` (a screen's right edge): most of it beyond, a strip of it left of the edge.
    const auto parkedAt = [&](double edge) {
        const auto f = frame(window->wid);
        return f && f->left() < edge && edge - f->left() <= 40 && std::abs(f->y() - shown.y()) <= 2 &&
               !monitor->hiddenWindows().empty() && SlideGeometry::isHidden(*monitor->hiddenWindows()[0], *f);
    };
    const double rightEdge = right.frame.x() + right.frame.width();
    ASSERT_TRUE(hoverUntil(right.frame.x() + 300, 600, [&] { return parkedAt(rightEdge); })) << "not parked";

    {
        MonitorUnplugged gone(right);
        ASSERT_TRUE(gone.gone()) << "xrandr did not take the monitor away";
        EXPECT_TRUE(waiter->waitFor([&] { return parkedAt(left.right()); }, 10000))
            << "not parked on the monitor left: at " << frame(window->wid).value_or(QRectF()).x();
    } // plugged in again
    EXPECT_TRUE(waiter->waitFor([&] { return parkedAt(rightEdge); }, 10000))
        << "not parked on its own monitor again: at " << frame(window->wid).value_or(QRectF()).x() << ","
        << frame(window->wid).value_or(QRectF()).y();
    ASSERT_EQ(monitor->hiddenWindows().size(), 1u);
    EXPECT_EQ(monitor->hiddenWindows()[0]->dockInfo.mainDockArea, DockAreaType::right);

    const int y = int(shown.center().y());
    EXPECT_TRUE(hoverUntil(int(rightEdge) - 1, y, [&] {
        const auto f = frame(window->wid);
        return f && nearRect(*f, shown, 2);
    })) << "not revealed where it was shown";
    pressShortcutOver(shown);
    EXPECT_TRUE(pumpUntil([&] { return monitor->hiddenWindows().empty(); }, 3000)) << "not unslid";
}

// However the pointer moves (warps as `xdotool mousemove` and remote desktops make them, XTest
// absolute steps, relative steps), leaving the slid window parks it and the edge reveals it.
TEST_F(SlideDisplayTest, EveryKindOfPointerStepParksAndRevealsTheWindow) {
    enum class Step { warp, absolute, relative };
    const QRectF screen = system->screens().front().frame;
    for (const Step kind : {Step::warp, Step::absolute, Step::relative}) {
        const char* name = kind == Step::warp ? "warp" : kind == Step::absolute ? "absolute" : "relative";
        SCOPED_TRACE(name);
        auto window = openXterm(QString("vl-slide-step-") + name, 500, 150);
        ASSERT_TRUE(window) << "the xterm never showed";
        const auto atEdge = putAtEdge(window->wid, DockAreaType::left);
        ASSERT_TRUE(atEdge) << "the xterm was not put at its edge";
        const QRectF shown = *atEdge;
        pressShortcutOver(shown);
        ASSERT_TRUE(pumpUntil([&] { return monitor->hiddenWindows().size() == 1; }, 3000))
            << "shortcut not seen";

        // Steps towards a point, then small ones around it until the condition holds (the tap
        // hands on at most one plain move per "slideDelay").
        const auto stepUntil = [&](QPoint target, const std::function<bool()>& condition) {
            int turn = 0;
            return waiter->waitFor([&] {
                const QPointF now = system->pointerLocation();
                QPoint by(std::clamp(target.x() - int(now.x()), -60, 60),
                          std::clamp(target.y() - int(now.y()), -60, 60));
                if (by.isNull()) by = QPoint(0, turn++ % 2 ? 1 : -1);
                const QPoint to = now.toPoint() + by;
                if (kind == Step::warp) injector.warpTo(to.x(), to.y());
                if (kind == Step::absolute) injector.moveTo(to.x(), to.y());
                if (kind == Step::relative) injector.moveBy(by.x(), by.y());
                return condition();
            });
        };
        const auto parked = [&] {
            const auto f = frame(window->wid);
            return f && f->intersected(screen).width() <= 40 && !monitor->hiddenWindows().empty() &&
                   SlideGeometry::isHidden(*monitor->hiddenWindows()[0], *f);
        };
        const auto atShown = [&] {
            const auto f = frame(window->wid);
            return f && std::abs(f->x() - shown.x()) <= 2 && std::abs(f->y() - shown.y()) <= 2;
        };
        EXPECT_TRUE(stepUntil(QPoint(900, 400), parked)) << "not parked";
        EXPECT_TRUE(stepUntil(QPoint(0, int(shown.center().y())), atShown)) << "not revealed";

        pressShortcutOver(shown);
        EXPECT_TRUE(pumpUntil([&] { return monitor->hiddenWindows().empty(); }, 3000)) << "not unslid";
        client.reset();
        ASSERT_TRUE(waiter->waitFor([&] { return !system->window(window->wid); }))
            << "the xterm never closed";
    }
}

// A pointer warped by `xdotool` run as its own program, in 40 px steps 30 ms apart from x 700
// to the right edge, crosses the parked window's strip (under the input pad) and stops at the
// edge with no move after: where it stopped still reveals the window. Not a timed test: the
// steps' pace only makes the held-back move likely.
TEST_F(SlideDisplayTest, WarpsAcrossTheStripThatStopAtTheEdgeRevealTheWindow) {
    // The longest move interval a user can set: a move that follows a handed-on one within it
    // is held back, and the warp that stops at the edge nearly always does.
    SettingsStore::shared().setValue("slideDelay", 0.5);
    monitor->relayoutHiddenWindows();
    const QRectF screen = system->screens().front().frame;
    auto window = openXterm(QStringLiteral("vl-slide-warp-sweep"), 900, 150);
    ASSERT_TRUE(window) << "the xterm never showed";
    const auto atEdge = putAtEdge(window->wid, DockAreaType::right);
    ASSERT_TRUE(atEdge) << "the xterm was not put at its edge";
    const QRectF shown = *atEdge;
    pressShortcutOver(shown);
    ASSERT_TRUE(pumpUntil([&] { return monitor->hiddenWindows().size() == 1; }, 3000)) << "shortcut not seen";
    const int y = int(shown.center().y());
    ASSERT_TRUE(hoverUntil(700, y, [&] {
        const auto f = frame(window->wid);
        return f && SlideGeometry::isHidden(*monitor->hiddenWindows()[0], *f);
    })) << "not parked";

    const int edge = int(screen.right());
    QString sweep = QStringLiteral("xdotool mousemove 700 %1").arg(y);
    for (int x = 740; x < edge + 40; x += 40)
        sweep += QStringLiteral(" && sleep 0.03 && xdotool mousemove %1 %2").arg(std::min(x, edge)).arg(y);
    QProcess warps;
    warps.start(QStringLiteral("sh"), {QStringLiteral("-c"), sweep});
    ASSERT_TRUE(warps.waitForFinished(20000) && warps.exitCode() == 0) << "xdotool failed";
    EXPECT_TRUE(waiter->waitFor([&] {
        const auto f = frame(window->wid);
        return f && std::abs(f->x() - shown.x()) <= 2 && std::abs(f->y() - shown.y()) <= 2;
    })) << "not revealed";

    pressShortcutOver(shown);
    EXPECT_TRUE(pumpUntil([&] { return monitor->hiddenWindows().empty(); }, 3000)) << "not unslid";
}

// Over a window that cannot be slid the shortcut shows why, and the key press still reaches the
// application: the grab hands it on.
TEST_F(SlideDisplayTest, AShortcutSlideDoesNotActOnReachesTheApplication) {
    QProcess typist;
    typist.start("xev", {"-geometry", "400x300+700+350", "-event", "keyboard"});
    ASSERT_TRUE(typist.waitForStarted(5000));
    std::optional<WindowData> window;
    ASSERT_TRUE(waiter->waitFor([&] {
        for (auto& d : WindowFind::allWindows(false, true))
            if (d.title == QLatin1String("Event Tester")) window = d;
        return window && system->activeWindow() == window->wid;
    })) << "the key-event window never became active";
    const QRectF shown = window->bounds;
    QByteArray typed;
    const auto sawSpace = [&] {
        typed += typist.readAllStandardOutput();
        return typed.contains("(keysym 0x20, space)");
    };

    pressShortcutOver(shown);
    EXPECT_TRUE(waiter->waitFor(sawSpace)) << "the space never reached the application";
    EXPECT_TRUE(pumpUntil([&] { return toasts.contains(localized("slide.message.feasible")); }, 3000));
    EXPECT_TRUE(monitor->hiddenWindows().empty());
    EXPECT_TRUE(nearRect(*frame(window->wid), shown, 2)) << "nothing moved";
    typist.kill();
    typist.waitForFinished(2000);
}

namespace {

// The window right above the window's frame among the root's children, when it is one of ours
// that takes input without drawing: its rectangle. Nothing otherwise.
std::optional<QRect> inputPadAbove(x11::XConnection& x, WindowNumber window) {
    xcb_connection_t* c = x.get();
    const xcb_window_t frame = x.topLevelOf(window);
    x11::XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, x.root()), nullptr));
    if (!frame || !tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const auto at = std::find(children, children + count, frame);
    if (at == children + count || at + 1 == children + count) return std::nullopt;
    x11::XcbPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, at[1]), nullptr));
    x11::XcbPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, at[1]), nullptr));
    if (!attributes || !geometry || attributes->_class != XCB_WINDOW_CLASS_INPUT_ONLY ||
        attributes->map_state != XCB_MAP_STATE_VIEWABLE || !attributes->override_redirect)
        return std::nullopt;
    return QRect(geometry->x, geometry->y, geometry->width, geometry->height);
}

QImage toImage(const ScreenPixels& pixels) {
    return QImage(reinterpret_cast<const uchar*>(pixels.data.constData()), pixels.size.width(),
                  pixels.size.height(), QImage::Format_ARGB32)
        .copy();
}

} // namespace

// On openbox a parked xterm's strip shows the ends of its title bar (at the left edge the maximize
// and close buttons) and its text. At each edge a pad of ours lies right above the strip: a click
// where a title-bar button shows brings the xterm back, neither closed nor maximized, and a drag
// from the strip pulls it out to where it is dropped, where it stays once the pointer leaves it.
TEST_F(SlideDisplayTest, AParkedWindowsStripRevealsOnAClickAndComesOutOnADragAtEachEdge) {
    const QRectF screen = system->screens().front().frame;
    auto x = x11::XConnection::open();
    ASSERT_TRUE(x);
    for (const DockAreaType edge : {DockAreaType::left, DockAreaType::right, DockAreaType::bottom}) {
        const char* name = edge == DockAreaType::left    ? "left"
                           : edge == DockAreaType::right ? "right"
                                                         : "bottom";
        SCOPED_TRACE(name);
        auto window = openXterm(QString("vl-slide-strip-") + name, 500, 150);
        ASSERT_TRUE(window) << "the xterm never showed";
        const WindowNumber wid = window->wid;
        const auto atEdge = putAtEdge(wid, edge);
        ASSERT_TRUE(atEdge) << "the xterm was not put at its edge";
        const QRectF shown = *atEdge;
        pressShortcutOver(shown);
        ASSERT_TRUE(pumpUntil([&] { return monitor->hiddenWindows().size() == 1; }, 3000))
            << "shortcut not seen";

        QRectF parkedAt;
        QRect strip;
        // Parked, with the pad over the part of it on screen.
        const auto parkAndFindPad = [&] {
            return hoverUntil(900, 600, [&] {
                const auto f = frame(wid);
                if (!f || monitor->hiddenWindows().empty() ||
                    !SlideGeometry::isHidden(*monitor->hiddenWindows()[0], *f))
                    return false;
                parkedAt = *f;
                strip = f->intersected(screen).toAlignedRect();
                return inputPadAbove(*x, wid) == strip;
            });
        };
        ASSERT_TRUE(parkAndFindPad()) << "no pad over the strip: " << strip.x() << "," << strip.y() << " "
                                      << strip.width() << "x" << strip.height();
        EXPECT_LE(edge == DockAreaType::bottom ? strip.height() : strip.width(), 40);
        const QImage picture =
            toImage(stacking->grabScreen(strip.adjusted(-150, -60, 150, 60) & screen.toRect()));
        EXPECT_TRUE(picture.save(screenshotDir() + QString("/slide-parked-strip-%1.png").arg(name)));

        // A click on the strip where the far end of the title bar shows, out of the edge's reveal
        // distance.
        const int titleY = int(parkedAt.top()) + 10;
        const QPoint titleEnd = edge == DockAreaType::left    ? QPoint(strip.right() - 8, titleY)
                                : edge == DockAreaType::right ? QPoint(strip.left() + 8, titleY)
                                                              : QPoint(int(parkedAt.right()) - 10, titleY);
        injector.moveTo(titleEnd.x(), titleEnd.y());
        injector.button(1, true);
        injector.button(1, false);
        EXPECT_TRUE(waiter->waitFor([&] {
            const auto f = frame(wid);
            return f && nearRect(*f, shown, 2);
        })) << "not revealed";
        EXPECT_TRUE(system->window(wid)) << "closed";

        // Parked again, then dragged out by the strip.
        ASSERT_TRUE(parkAndFindPad()) << "not parked again";
        const QPoint from = edge == DockAreaType::left ? QPoint(strip.right() - 8, int(parkedAt.center().y()))
                            : edge == DockAreaType::right
                                ? QPoint(strip.left() + 8, int(parkedAt.center().y()))
                                : QPoint(int(parkedAt.center().x()), strip.top() + 8);
        const QPoint by = edge == DockAreaType::bottom ? QPoint(0, 300 - int(parkedAt.top()))
                                                       : QPoint(600 - int(parkedAt.left()), 0);
        injector.moveTo(from.x(), from.y());
        injector.button(1, true);
        for (int step = 1; step <= 10; ++step) {
            const QPoint to = from + by * step / 10;
            injector.moveTo(to.x(), to.y());
        }
        injector.button(1, false);
        const QRectF dropped = parkedAt.translated(by);
        const auto atDropped = [&] {
            const auto f = frame(wid);
            return f && nearRect(*f, dropped, 2);
        };
        EXPECT_TRUE(waiter->waitFor(atDropped)) << "not dragged out";
        EXPECT_TRUE(hoverUntil(1500, 900, [&] { return monitor->hiddenWindows().empty(); }))
            << "not undocked";
        EXPECT_TRUE(atDropped()) << "did not stay where it was dropped";

        client.reset();
        ASSERT_TRUE(waiter->waitFor([&] { return !system->window(wid); })) << "the xterm never closed";
    }
}
