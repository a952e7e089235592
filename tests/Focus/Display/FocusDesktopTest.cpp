// Focus on the real test desktop (Xvfb + openbox), with a compositor and without one: two
// xterms are activated in turn with XTest clicks, and the screen must show the front one
// undimmed and the other one dimmed.
#include "Base/SettingsStore.h"
#include "Components/Compositor.h"
#include "Focus/Focus.h"
#include "Focus/FocusManager.h"
#include "Focus/FocusMonitor.h"
#include "Focus/FocusOverlayMath.h"
#include "Focus/FocusOverlayView.h"
#include "Focus/FocusOverlayWin.h"
#include "Focus/FocusOverlayWindow.h"
#include "Focus/FocusStill.h"
#include "Input/Windows/Display/DesktopClients.h"
#include "Input/Windows/WindowFind.h"
#include "Platform/X11/Compositor.h"
#include "Platform/X11/X11BlurBehind.h"
#include "Platform/X11/X11OverlayStacking.h"
#include "Store/DatabaseManager.h"
#include "support/Display.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <thread>

#include <xcb/xtest.h>

using namespace vl;

namespace {

// Mean grey level of the inner part of a window's frame (title bar and borders left out).
double brightness(const QImage& screen, const QRectF& frame) {
    const QRect inner = frame.toAlignedRect().adjusted(40, 50, -40, -40).intersected(screen.rect());
    if (inner.isEmpty()) return -1;
    double sum = 0;
    for (int y = inner.top(); y <= inner.bottom(); y += 4)
        for (int x = inner.left(); x <= inner.right(); x += 4)
            sum += qGray(screen.pixel(x, y));
    return sum / ((inner.height() / 4 + 1) * (inner.width() / 4 + 1));
}

// Waits until the file exists, asleep in the event loop until its folder changes. A terminal's
// program runs in a session of its own, and on a busy machine a wait that woke every millisecond
// was seen to keep such a program from running at all until the wait ended.
bool waitForFile(const QString& path, int timeoutMs) {
    QFileSystemWatcher watcher({QFileInfo(path).absolutePath()});
    QEventLoop loop;
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
        if (QFile::exists(path)) loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!QFile::exists(path)) loop.exec();
    return QFile::exists(path);
}

class FocusDesktop : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        if (GetParam()) {
            compositor_.start("xcompmgr", {"-n"});
            if (!compositor_.waitForStarted(3000)) GTEST_SKIP() << "xcompmgr not installed";
        }
        SettingsStore::useFile(dir_.filePath("defaults.json"));
        store_ = std::make_unique<DatabaseManager>(dir_.filePath("store/Test.db"));
        FocusManager::shared().setStore(store_.get());
        FocusManager::shared().loadExcludedApps();
        system_ = x11::X11WindowSystem::open();
        stacking_ = x11::X11OverlayStacking::open();
        ASSERT_TRUE(system_ && stacking_);
        WindowSystem::setShared(system_);
        OverlayStacking::setShared(stacking_);
        Compositor::setProbe(x11::makeCompositorProbe());
        ASSERT_TRUE(test::waitUntil([] { return Compositor::isRunning() == GetParam(); }, 5000));

        Focus::writeDefaults();
        auto& s = SettingsStore::shared();
        s.setValue("focus", true);
        s.setValue("focusStyle", "Clean");
        s.setValue("focusColor", "Solid");
        s.setValue("focusOpacity", 0.6);
        s.setValue("focusBlur", 0.0);
        s.setValue("focusTopTransparent", false);
        s.setValue("focusDuration", 0.3);
    }
    void TearDown() override {
        FocusMonitor::shared().stop();
        FocusMonitor::shared().setExecutor({}); // a test may have held reads
        test::waitUntil([] { return FocusOverlayWin::shared().fadingOutWindowsCount() == 0; }, 3000);
        QCoreApplication::processEvents();
        clients_.clear();
        Compositor::setProbe({});
        BlurBehind::setShared(nullptr);
        if (system_) {
            // A blur announcement a test made on the root window goes with it.
            ChangeWaiter x;
            xcb_delete_property(x.get(), x.root(), atom(x, "_KDE_NET_WM_BLUR_BEHIND_REGION"));
            xcb_flush(x.get());
        }
        OverlayStacking::setShared(nullptr);
        WindowSystem::setShared(nullptr);
        FocusManager::shared().setStore(nullptr);
        store_.reset();
        SettingsStore::useFile({});
        if (compositor_.state() != QProcess::NotRunning) {
            compositor_.terminate();
            compositor_.waitForFinished(3000);
        }
    }

    WindowData open(const QString& title, int x, int y) {
        clients_.push_back(std::make_unique<XtermClient>(title, x, y));
        return waitForWindow(title);
    }

    // The window with this title once it is listed; an empty one when it never is.
    static WindowData waitForWindow(const QString& title) {
        std::optional<WindowData> found;
        EXPECT_TRUE(test::waitUntil([&] {
            for (auto& d : WindowFind::allWindows(false, true))
                if (d.title == title) found = d;
            return found.has_value();
        }));
        return found.value_or(WindowData{});
    }

    // A left click through XTest in the middle of the window.
    void click(const WindowData& window) {
        ChangeWaiter x;
        const QPointF at = window.bounds.center();
        // Each event reaches the server before the next one is sent.
        const auto sync = [&] {
            std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
        };
        xcb_test_fake_input(x.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.root(), std::int16_t(at.x()),
                            std::int16_t(at.y()), 0);
        sync();
        xcb_test_fake_input(x.get(), XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
        xcb_test_fake_input(x.get(), XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }

    // Waits until the overlay stands behind the window, fully faded in (without a compositor, with
    // its picture in).
    bool coveredBehind(const WindowData& window) {
        const bool covered = test::waitUntil(
            [&] {
                const auto above = FocusMonitor::shared().state().lastAboveWindow;
                auto* shown = FocusOverlayWin::shared().currentWindow();
                return above && above->wid == window.wid && shown &&
                       !FocusOverlayWin::shared().nextWindow() && shown->windowOpacity() == 1.0 &&
                       !FocusOverlayWin::shared().awaitsPicture();
            },
            8000);
        // The picture that came in is drawn on screen, not only held.
        if (covered) {
            FocusOverlayWin::shared().currentWindow()->repaint();
            QGuiApplication::sync();
        }
        return covered;
    }

    std::string describe(const WindowData& wanted) {
        const auto above = FocusMonitor::shared().state().lastAboveWindow;
        auto* shown = FocusOverlayWin::shared().currentWindow();
        return QStringLiteral("wanted %1, behind %2, reads %3, overlay %4 alpha %5, active %6")
            .arg(wanted.wid)
            .arg(above ? above->wid : 0)
            .arg(FocusMonitor::shared().completedReads())
            .arg(shown ? shown->number() : 0)
            .arg(shown ? shown->windowOpacity() : -1)
            .arg(system_->activeWindow())
            .toStdString();
    }

    // Waits until the screen shows `front` clearly brighter than `back`; the last picture is kept,
    // and saved when the wait runs out.
    bool frontIsBrighter(const WindowData& front, const WindowData& back, QImage& screen) {
        const QRect area = system_->screens().front().frame.toAlignedRect();
        const bool brighter = test::waitUntil(
            [&] {
                screen = toImage(stacking_->grabScreen(area));
                return brightness(screen, front.bounds) > brightness(screen, back.bounds) + 60;
            },
            8000);
        if (!brighter) screen.save(test::screenshotDir() + "/focus-desktop-not-brighter.png");
        return brighter;
    }

    // Switches the window manager to that workspace and waits until the switch is heard.
    bool switchDesktop(std::uint32_t index) {
        ChangeWaiter x;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = x.root();
        event.type = atom(x, "_NET_CURRENT_DESKTOP");
        event.data.data32[0] = index;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(x.get(), 0, x.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(x.get());
        return test::waitUntil([&] { return currentDesktop(x) == index; }, 5000);
    }
    static xcb_atom_t atom(ChangeWaiter& x, const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                x.get(), xcb_intern_atom(x.get(), 0, std::uint16_t(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    static std::uint32_t currentDesktop(ChangeWaiter& x) {
        xcb_connection_t* c = x.get();
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(
                c, xcb_get_property(c, 0, x.root(), atom(x, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1),
                nullptr),
            &std::free);
        if (!reply || xcb_get_property_value_length(reply.get()) < 4) return ~0u;
        return *static_cast<std::uint32_t*>(xcb_get_property_value(reply.get()));
    }

    QTemporaryDir dir_;
    QProcess compositor_;
    std::unique_ptr<DatabaseManager> store_;
    std::shared_ptr<x11::X11WindowSystem> system_;
    std::shared_ptr<x11::X11OverlayStacking> stacking_;
    std::vector<std::unique_ptr<XtermClient>> clients_;
};

} // namespace

TEST_P(FocusDesktop, TheFrontXtermStaysBrightAndTheOtherIsDimmed) {
    const WindowData left = open("focus-left", 80, 150);
    const WindowData right = open("focus-right", 700, 150);
    ASSERT_NE(left.wid, 0u);
    ASSERT_NE(right.wid, 0u);
    click(left);
    ASSERT_TRUE(test::waitUntil([&] { return system_->activeWindow() == left.wid; }))
        << "click did not activate";
    FocusMonitor::shared().start();

    QImage screen;
    click(left);
    ASSERT_TRUE(coveredBehind(left)) << describe(left);
    EXPECT_EQ(FocusOverlayWin::shared().currentWindow()->isTranslucent(), GetParam());
    ASSERT_TRUE(frontIsBrighter(left, right, screen))
        << brightness(screen, left.bounds) << " vs " << brightness(screen, right.bounds) << "; "
        << describe(left);
    const QString mode = GetParam() ? "compositor" : "plain";
    screen.save(test::screenshotDir() + "/focus-desktop-" + mode + "-left.png");

    click(right);
    ASSERT_TRUE(coveredBehind(right)) << describe(right);
    ASSERT_TRUE(frontIsBrighter(right, left, screen))
        << brightness(screen, right.bounds) << " vs " << brightness(screen, left.bounds) << "; "
        << describe(right);
    screen.save(test::screenshotDir() + "/focus-desktop-" + mode + "-right.png");

    // Back to the first xterm once the earlier overlay has faded out: the window taken again
    // must stand below it and no longer leave the other one clear.
    ASSERT_TRUE(test::waitUntil([] { return FocusOverlayWin::shared().fadingOutWindowsCount() == 0; }, 8000));
    click(left);
    ASSERT_TRUE(coveredBehind(left)) << describe(left);
    ASSERT_TRUE(frontIsBrighter(left, right, screen))
        << brightness(screen, left.bounds) << " vs " << brightness(screen, right.bounds) << "; "
        << describe(left);

    // Once the fades are over, one hidden window waits for the next change of this screen: each
    // holds a screen's worth of the server's memory.
    ASSERT_TRUE(test::waitUntil([] { return FocusOverlayWin::shared().fadingOutWindowsCount() == 0; }, 8000));
    QCoreApplication::processEvents(); // the faded overlay goes to wait
    EXPECT_LE(FocusOverlayWin::shared().spareWindowsCount(), 1u);
}

// A background window that closes leaves the desktop behind it, not its own ghost: the area it
// covered ends up as bright as a part of the desktop that never held a window. Without a
// compositor this is the overlay's picture read again; with one it is what shows anyway.
TEST_P(FocusDesktop, AClosedBackgroundWindowLeavesNoGhost) {
    const WindowData front = open("focus-front", 80, 150);
    open("focus-gone", 700, 500);
    ASSERT_NE(front.wid, 0u);
    const auto gone = system_->windowList(WindowSystem::ListScope::OnScreen);
    QRectF goneBounds;
    for (const auto& w : gone.value_or(std::vector<WindowInfo>{}))
        if (w.name == QString("focus-gone")) goneBounds = w.bounds;
    ASSERT_FALSE(goneBounds.isEmpty());
    click(front);
    ASSERT_TRUE(test::waitUntil([&] { return system_->activeWindow() == front.wid; }));
    FocusMonitor::shared().start();
    ASSERT_TRUE(coveredBehind(front)) << describe(front);

    const QRect area = system_->screens().front().frame.toAlignedRect();
    const QRectF desktop(1300, 650, 400, 300); // never holds a window
    QImage screen;
    // Without a compositor the overlay dims evenly until its picture of the windows below is in.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            screen = toImage(stacking_->grabScreen(area));
            return std::abs(brightness(screen, goneBounds) - brightness(screen, desktop)) > 25;
        },
        8000))
        << "the window to close must look different from the desktop";

    const int refreshes = FocusOverlayWin::shared().stillRefreshes();
    clients_.pop_back();
    if (!GetParam()) {
        ASSERT_TRUE(
            test::waitUntil([&] { return FocusOverlayWin::shared().stillRefreshes() > refreshes; }, 8000));
    }
    EXPECT_TRUE(test::waitUntil(
        [&] {
            screen = toImage(stacking_->grabScreen(area));
            return std::abs(brightness(screen, goneBounds) - brightness(screen, desktop)) < 12;
        },
        8000))
        << brightness(screen, goneBounds) << " vs desktop " << brightness(screen, desktop);
    const QString mode = GetParam() ? "compositor" : "plain";
    screen.save(test::screenshotDir() + "/focus-desktop-" + mode + "-closed.png");
    WindowData empty;
    empty.bounds = desktop;
    EXPECT_TRUE(frontIsBrighter(front, empty, screen));
}

// Switching workspaces: the new front window is bright at once, and none of the old workspace's
// windows show around it afterwards (the overlay covers the new workspace only).
TEST_P(FocusDesktop, AWorkspaceSwitchLeavesNoOldPicture) {
    const WindowData left = open("focus-left", 80, 150);
    const WindowData right = open("focus-right", 700, 150);
    click(left);
    ASSERT_TRUE(test::waitUntil([&] { return system_->activeWindow() == left.wid; }));
    FocusMonitor::shared().start();
    ASSERT_TRUE(coveredBehind(left)) << describe(left);

    ASSERT_TRUE(switchDesktop(1));
    const WindowData other = open("focus-other", 80, 600);
    click(other);
    ASSERT_TRUE(coveredBehind(other)) << describe(other);
    const QRect area = system_->screens().front().frame.toAlignedRect();
    const QRectF desktop(1300, 650, 400, 300);
    QImage screen;
    // Where the first workspace's windows stood the desktop shows, dimmed like the rest.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            screen = toImage(stacking_->grabScreen(area));
            const double empty = brightness(screen, desktop);
            return std::abs(brightness(screen, left.bounds) - empty) < 12 &&
                   std::abs(brightness(screen, right.bounds) - empty) < 12;
        },
        8000))
        << brightness(screen, left.bounds) << ", " << brightness(screen, right.bounds) << " vs desktop "
        << brightness(screen, desktop);
    EXPECT_GT(brightness(screen, other.bounds), brightness(screen, desktop) + 60);

    // Back to the first workspace: the front window there is not left under an overlay.
    // It goes when the switch is heard, before any window list is read: reads are held until then.
    std::vector<std::function<void()>> heldReads;
    FocusMonitor::shared().setExecutor(
        [&heldReads](std::function<void()> work) { heldReads.push_back(std::move(work)); });
    ASSERT_TRUE(switchDesktop(0));
    const bool overlayWent = test::waitUntil(
        [] {
            auto* shown = FocusOverlayWin::shared().currentWindow();
            return !shown || !shown->isOnScreen();
        },
        3000);
    const int shows = FocusMonitor::shared().completedReads();
    FocusMonitor::shared().setExecutor({});
    for (const auto& work : std::exchange(heldReads, {}))
        work();
    EXPECT_TRUE(overlayWent) << "the overlay of the other workspace stayed up";
    ASSERT_TRUE(test::waitUntil([&] { return FocusMonitor::shared().completedReads() > shows; }, 8000));
    const QString mode = GetParam() ? "compositor" : "plain";
    ASSERT_TRUE(test::waitUntil([] { return FocusOverlayWin::shared().isShowing(); }, 8000));
    screen = toImage(stacking_->grabScreen(area));
    screen.save(test::screenshotDir() + "/focus-desktop-" + mode + "-workspace.png");
    switchDesktop(0);
}

// One of our own windows in front: the overlay stands behind it and below the desktop's panels,
// so the tray keeps its own brightness.
TEST_P(FocusDesktop, TheTrayIsNeverDimmed) {
    open("focus-back", 700, 150);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "no tray host on this desktop";
    QPixmap bright(22, 22);
    bright.fill(Qt::white);
    QSystemTrayIcon icon{QIcon(bright)};
    icon.show();
    std::optional<WindowInfo> tray;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            for (const auto& w :
                 system_->windowList(WindowSystem::ListScope::OnScreen).value_or(std::vector<WindowInfo>{}))
                if (w.type == WindowType::Dock && w.bounds.width() >= 20) tray = w;
            return tray.has_value();
        },
        5000));
    const QRect area = system_->screens().front().frame.toAlignedRect();
    const auto mean = [](const QImage& screen, const QRect& r) {
        double sum = 0;
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x, ++n)
                sum += qGray(screen.pixel(x, y));
        return n ? sum / n : -1.0;
    };
    const QRect trayRect = tray->bounds.toAlignedRect().intersected(area);
    // Kept above, as the launcher and the settings windows can be: in the panels' own layer.
    QWidget own(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    own.setWindowTitle("focus-own");
    own.setGeometry(300, 300, 500, 300);
    own.setStyleSheet("background: white");
    own.show();
    const WindowNumber ownNumber = WindowNumber(own.winId());
    ASSERT_TRUE(test::waitUntil([&] { return system_->activeWindow() == ownNumber; }, 5000));
    // The white icon fills most of the tray once it is drawn: read when two reads agree, as the
    // tray host may still be painting it.
    double trayBefore = 0;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const double previous = trayBefore;
            trayBefore = mean(toImage(stacking_->grabScreen(area)), trayRect);
            return trayBefore > 200 && std::abs(trayBefore - previous) < 0.5;
        },
        5000))
        << trayBefore;

    FocusMonitor::shared().start();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const auto above = FocusMonitor::shared().state().lastAboveWindow;
            auto* shown = FocusOverlayWin::shared().currentWindow();
            return above && above->wid == ownNumber && shown && shown->windowOpacity() == 1.0;
        },
        8000));
    QImage screen = toImage(stacking_->grabScreen(area));
    // Dimmed would be darker; the icon may still be finishing its paint, never less bright.
    EXPECT_GE(mean(screen, trayRect), trayBefore - 3.0);
    const QString mode = GetParam() ? "compositor" : "plain";
    screen.save(test::screenshotDir() + "/focus-desktop-" + mode + "-own-window.png");
}

// Where the compositor announces blur behind windows, a translucent overlay asks for it below
// the clear band; without a compositor it asks nothing (it blurs its own picture).
TEST_P(FocusDesktop, TheOverlayAsksTheCompositorForBlurBelowTheClearBand) {
    ChangeWaiter x;
    const xcb_atom_t blurAtom = atom(x, "_KDE_NET_WM_BLUR_BEHIND_REGION");
    // The desktop's compositor announces the property on the root window, as blurring ones do.
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, x.root(), blurAtom, XCB_ATOM_CARDINAL, 32, 0,
                        nullptr);
    xcb_flush(x.get());
    auto blur = x11::X11BlurBehind::open();
    ASSERT_TRUE(blur);
    BlurBehind::setShared(blur);
    SettingsStore::shared().setValue("focusBlur", 0.8);
    SettingsStore::shared().setValue("focusTopTransparent", true);
    SettingsStore::shared().setValue("focusTopTransparentDistance", 60.0);

    const WindowData front = open("focus-blur-front", 80, 150);
    click(front);
    ASSERT_TRUE(test::waitUntil([&] { return system_->activeWindow() == front.wid; }));
    FocusMonitor::shared().start();
    ASSERT_TRUE(coveredBehind(front)) << describe(front);
    const auto overlayNumber = FocusOverlayWin::shared().currentWindow()->number();
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            x.get(), xcb_get_property(x.get(), 0, overlayNumber, blurAtom, XCB_ATOM_CARDINAL, 0, 64),
            nullptr),
        &std::free);
    ASSERT_TRUE(reply);
    std::vector<std::uint32_t> value;
    if (reply->format == 32) {
        const auto* words = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        value.assign(words, words + xcb_get_property_value_length(reply.get()) / 4);
    }
    if (!GetParam()) {
        EXPECT_EQ(reply->type, xcb_atom_t(XCB_ATOM_NONE)) << "no compositor, no request";
        return;
    }
    const QSize size = FocusOverlayWin::shared().currentWindow()->size();
    const QRect area = behindBlurArea(size, true, 60);
    // The compositor reads the region in the desktop's pixels; the overlay is laid out in Qt's points.
    const qreal scale = FocusOverlayWin::shared().currentWindow()->devicePixelRatio();
    const QRect pixels = QRectF(QPointF(area.topLeft()) * scale, QSizeF(area.size()) * scale).toRect();
    EXPECT_EQ(value,
              (std::vector<std::uint32_t>{std::uint32_t(pixels.x()), std::uint32_t(pixels.y()),
                                          std::uint32_t(pixels.width()), std::uint32_t(pixels.height())}));
    EXPECT_GT(area.y(), 28);
    EXPECT_EQ(area.bottom(), size.height() - 1);
}

// The moving gradient with a compositor: each step's frame reaches the server and the screen shows
// the motion; held at one phase, the screen settles on one picture. Without a compositor it
// stands still and nothing runs to move it.
TEST_P(FocusDesktop, TheMovingGradientMovesOnTheScreen) {
    SettingsStore::shared().setValue("focusColor", "DynamicGradient");
    SettingsStore::shared().setValue("focusOpacity", 0.5);
    const WindowData front = open("focus-moving-front", 80, 150);
    click(front);
    ASSERT_TRUE(test::waitUntil([&] { return system_->activeWindow() == front.wid; }));
    FocusMonitor::shared().start();
    ASSERT_TRUE(coveredBehind(front)) << describe(front);
    auto* overlay = FocusOverlayWin::shared().currentWindow();
    ASSERT_TRUE(test::waitUntil([&] { return overlay->view()->isUpToDate(); })) << "the first frame is in";
    const QRect area = system_->screens().front().frame.toAlignedRect();
    const QRectF desktop(1300, 650, 400, 300); // never holds a window
    if (!GetParam()) {
        EXPECT_FALSE(overlay->view()->isAnimating());
        return;
    }
    ASSERT_TRUE(overlay->view()->isAnimating());
    // Faded in first: only the steps change the screen from here on.
    ASSERT_TRUE(test::waitUntil([&] { return overlay->windowOpacity() == 1.0; }));
    const QImage first = toImage(stacking_->grabScreen(area));
    QImage later;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            later = toImage(stacking_->grabScreen(area));
            return std::abs(brightness(later, desktop) - brightness(first, desktop)) >= 1.0 ||
                   later.pixel(desktop.center().toPoint()) != first.pixel(desktop.center().toPoint());
        },
        8000))
        << "the compositor shows the motion";
    later.save(test::screenshotDir() + "/focus-desktop-moving-gradient.png");

    // The gradient held at phase 0, as the compositor shows it: the same picture on every run.
    overlay->view()->restart();
    overlay->view()->pause();
    QImage still;
    EXPECT_TRUE(test::waitUntil([&] {
        QImage now = toImage(stacking_->grabScreen(area));
        const bool settled = now != later && now == still;
        still = std::move(now);
        return settled;
    })) << "the screen shows phase 0 again";
    still.save(test::screenshotDir() + "/focus-desktop-moving-gradient-held.png");
}

// At rest the overlay keeps no frame beside its window's pixels (without a compositor, only its
// picture of the screen): exposed again by the server, it shows what it showed.
TEST_P(FocusDesktop, AtRestTheOverlayExposedAgainShowsWhatItShowed) {
    SettingsStore::shared().setValue("focusColor", "StaticGradient");
    SettingsStore::shared().setValue("focusStyle", "Dot");
    const WindowData front = open("focus-rest-front", 80, 150);
    const WindowData back = open("focus-rest-back", 700, 500);
    click(front);
    ASSERT_TRUE(test::waitUntil([&] { return system_->activeWindow() == front.wid; }));
    FocusMonitor::shared().start();
    ASSERT_TRUE(coveredBehind(front)) << describe(front);
    FocusOverlayWindow* shown = FocusOverlayWin::shared().currentWindow();
    // At rest nothing screen-sized is held but the window's pixels; without a compositor the
    // picture of the screen waits packed.
    ASSERT_TRUE(test::waitUntil(
        [&] { return shown->view()->heldImages() == 0 && (GetParam() || shown->view()->stillIsPacked()); },
        8000))
        << shown->view()->heldImages() << " images held";
    const QRect area = system_->screens().front().frame.toAlignedRect();
    const QImage before = toImage(stacking_->grabScreen(area));

    struct ExposeCount : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Expose) ++count;
            return false;
        }
    } exposes;
    shown->windowHandle()->installEventFilter(&exposes);
    {
        ChangeWaiter x;
        xcb_clear_area(x.get(), 1, xcb_window_t(shown->number()), 0, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
    }
    ASSERT_TRUE(test::waitUntil([&] { return exposes.count > 0; })) << "the server exposes the overlay";
    EXPECT_TRUE(test::waitUntil([&] { return shown->view()->isUpToDate(); }));
    QCoreApplication::processEvents(); // a paint it asked for
    const QImage after = toImage(stacking_->grabScreen(area));
    shown->windowHandle()->removeEventFilter(&exposes);
    const QRectF desktop(1300, 650, 400, 300); // never holds a window
    for (const QRectF& part : {back.bounds, desktop}) {
        const QRect inner = part.toAlignedRect().intersected(area);
        int worst = 0;
        for (int y = inner.top(); y <= inner.bottom(); y += 3)
            for (int x = inner.left(); x <= inner.right(); x += 3)
                worst = std::max(worst, std::abs(qGray(before.pixel(x, y)) - qGray(after.pixel(x, y))));
        EXPECT_LE(worst, 2) << "at " << inner.x() << "," << inner.y();
    }
    const QString mode = GetParam() ? "compositor" : "plain";
    after.save(test::screenshotDir() + "/focus-desktop-" + mode + "-exposed-at-rest.png");
}

// Without a compositor: the first picture is the screen as it was before the overlay came (never
// the overlay's own dim), and new text a background xterm prints reaches the picture from the
// copy the server keeps of the covered window, within a few reads; so does that of an xterm that
// opened while the overlay was up.
TEST_P(FocusDesktop, ABackgroundXtermsNewTextReachesThePicture) {
    if (GetParam()) GTEST_SKIP() << "with a compositor the overlay shows the windows themselves";
    const WindowData front = open("focus-print-front", 80, 150);
    // An xterm that prints a screenful of inverted text once its trigger file exists, and then
    // makes the trigger's ".printed" file.
    const auto startPrinter = [&](const QString& title, const QString& geometry, const QString& trigger) {
        clients_.push_back(std::make_unique<XtermClient>(QStringList{
            "-T", title, "-geometry", geometry, "-e", "sh", "-c",
            QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done; printf '\\033[7m'; "
                           "for i in $(seq 40); do echo XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX; "
                           "done; touch '%1.printed'; sleep 600")
                .arg(trigger)}));
        EXPECT_TRUE(clients_.back()->started());
        return waitForWindow(title);
    };
    auto& overlay = FocusOverlayWin::shared();
    // Waits until the picture shows the printed text where the window stands.
    const auto printedInPicture = [&](const WindowData& printing, const QString& trigger) {
        const double before = brightness(overlay.currentWindow()->view()->still(), printing.bounds);
        const int reads = overlay.contentReads();
        QFile(trigger).open(QIODevice::WriteOnly);
        // The picture's time runs from the printing, not from the trigger: a busy machine may
        // run the printer seconds later.
        ASSERT_TRUE(waitForFile(trigger + ".printed", 30000)) << "the xterm's program never printed";
        double now = before;
        // Read from the window's kept content (a read of the screen for some other change may
        // bring the text first, but the window's own read follows).
        EXPECT_TRUE(test::waitUntil(
            [&] {
                now = brightness(overlay.currentWindow()->view()->still(), printing.bounds);
                return std::abs(now - before) > 40 && overlay.contentReads() > reads;
            },
            8000))
            << now << " vs " << before << ", reads " << overlay.contentReads() - reads;
        EXPECT_LE(overlay.contentReads(), reads + 8) << "a few reads, not one per line";
    };

    const WindowData printing = startPrinter("focus-printer", "60x16+760+480", dir_.filePath("print"));
    click(front);
    ASSERT_TRUE(test::waitUntil([&] { return system_->activeWindow() == front.wid; }));
    const QRect area = system_->screens().front().frame.toAlignedRect();
    QImage screen;
    ASSERT_TRUE(test::waitUntil([&] {
        screen = toImage(stacking_->grabScreen(area));
        return brightness(screen, printing.bounds) > 0;
    }));
    const double undimmed = brightness(screen, printing.bounds);

    FocusMonitor::shared().start();
    ASSERT_TRUE(coveredBehind(front)) << describe(front);
    const double pictured = brightness(overlay.currentWindow()->view()->still(), printing.bounds);
    EXPECT_NEAR(pictured, undimmed, 6) << "the first picture is the screen before the overlay came";
    printedInPicture(printing, dir_.filePath("print"));
    screen = toImage(stacking_->grabScreen(area));
    screen.save(test::screenshotDir() + "/focus-desktop-plain-printed.png");

    // Opened while the overlay is up (it comes in front), then left behind it again.
    const WindowData late = startPrinter("focus-late-printer", "60x16+760+150", dir_.filePath("late"));
    ASSERT_TRUE(test::waitUntil([&] { return system_->activeWindow() == late.wid; }));
    ASSERT_TRUE(coveredBehind(late)) << describe(late);
    const double lateUndimmed = brightness(toImage(stacking_->grabScreen(area)), late.bounds);
    click(front);
    ASSERT_TRUE(coveredBehind(front)) << describe(front);
    // Once the picture holds the window as it stands, it prints.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return std::abs(brightness(overlay.currentWindow()->view()->still(), late.bounds) -
                            lateUndimmed) < 6;
        },
        8000));
    printedInPicture(late, dir_.filePath("late"));
}

INSTANTIATE_TEST_SUITE_P(Compositing, FocusDesktop, ::testing::Values(true, false), [](const auto& instance) {
    return instance.param ? "WithCompositor" : "WithoutCompositor";
});
