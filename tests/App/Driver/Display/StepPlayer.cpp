#include "StepPlayer.h"

#include "support/XTestInput.h"

#include <xcb/xtest.h>

#include <algorithm>

namespace vl::driver {

namespace {

constexpr uint8_t kControlL = 37, kShiftL = 50, kAltL = 64, kSuperL = 133, kDown = 116, kRight = 114,
                  kReturn = 36, kEscape = 9;
constexpr int kChordHoldMs = 100;

// Input needs a moment to travel through the server, the window manager and the app; steps come
// at about a person's pace.
void pace(int ms = 40) {
    test::settleFor(ms);
}

} // namespace

StepPlayer::~StepPlayer() {
    tidyUp();
}

QPoint StepPlayer::pointIn(const Step& step, int x, int y) {
    QRect area = probe_.screen();
    if (step.window >= 0) {
        const auto windows = probe_.targets();
        if (step.window < int(windows.size())) area = windows[size_t(step.window)].rect;
    }
    return {area.x() + area.width() * x / 1000, area.y() + area.height() * y / 1000};
}

void StepPlayer::moveTo(QPoint at) {
    xcb_test_fake_input(x_.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x_.root(), int16_t(at.x()),
                        int16_t(at.y()), 0);
    x_.flush();
}

void StepPlayer::button(int which, bool down) {
    xcb_test_fake_input(x_.get(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, uint8_t(which),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    x_.flush();
}

void StepPlayer::pressKey(uint8_t key, int modifiers) {
    std::vector<uint8_t> held;
    if (modifiers & Ctrl) held.push_back(kControlL);
    if (modifiers & Alt) held.push_back(kAltL);
    if (modifiers & Shift) held.push_back(kShiftL);
    if (modifiers & Super) held.push_back(kSuperL);
    held.push_back(key);
    for (uint8_t k : held)
        xcb_test_fake_input(x_.get(), XCB_KEY_PRESS, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // Held as a person holds a chord. Pressed and let go in one burst, the keys are up before the
    // window manager turns its passive grab of a chord that starts an interactive action (window
    // cycling on Shift+Super+arrows) into a grab of its own: it then waits for a release that
    // already went elsewhere, holding the keyboard, and the next menu of ours opens without it.
    x_.flush();
    test::settleFor(kChordHoldMs);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        xcb_test_fake_input(x_.get(), XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    x_.flush();
    pace();
}

bool StepPlayer::uncoverTrayIcon() {
    const auto covering = [&]() -> std::optional<OurWindow> {
        const auto icon = probe_.trayIcon();
        if (!icon) return std::nullopt;
        // By its frame: a maximised window's title bar may be what stands over the icon.
        for (const auto& w : probe_.targets())
            if (w.rect.marginsAdded(probe_.frameExtents(w.id)).contains(icon->center())) return w;
        return std::nullopt;
    };
    // Each Escape closes one layer: a menu, a sheet, the search. An open menu of ours anywhere
    // takes the click too (it holds the pointer, and a click outside it only closes it).
    const auto menuOpen = [&] { return probe_.grabs().pointer; };
    for (int i = 0; i < 5 && (covering() || menuOpen()); ++i) {
        pressKey(kEscape);
        pace(200);
    }
    // The last Escape may still be at work: with a compositor the launcher animates back from
    // the search to its panels before the next Escape hides it.
    test::spinUntil([&] { return !covering(); }, 1000);
    // A window with a title bar that still covers it (the test desktop's panel keeps no room of its
    // own, so a window may stand over it) is closed with its close button, through the window
    // manager.
    for (int i = 0; i < 3; ++i) {
        const auto window = covering();
        if (!window || !probe_.hasTitleBar(window->id)) break;
        closeWindow(window->id);
        test::spinUntil([&] { return !covering() || covering()->id != window->id; }, 2000);
    }
    // Another program's window over the icon (the driver's terminal, which its own Alt+Return puts
    // full screen above the panel) is closed, as a person would put it away to reach the tray.
    if (const auto icon = probe_.trayIcon(); icon && !covering()) {
        moveTo(icon->center());
        if (!probe_.pointerOnTray() && other_ && other_->state() != QProcess::NotRunning) {
            toggleOtherWindow();
            test::spinUntil([&] { return probe_.pointerOnTray(); }, 2000);
        }
        if (!probe_.pointerOnTray()) return false;
    }
    return !covering() && !menuOpen();
}

bool StepPlayer::closeOurWindows() {
    const auto shown = [&] {
        std::vector<OurWindow> left;
        for (const auto& w : probe_.windows())
            if (w.takesInput && (w.popup || probe_.hasTitleBar(w.id) || w.rect.width() > 64))
                left.push_back(w);
        return left;
    };
    // A minimized window is open too: closed as a taskbar's menu closes it.
    for (int round = 0; round < 5 && !probe_.minimized().empty(); ++round) {
        for (const uint32_t id : probe_.minimized())
            closeWindow(id);
        test::spinUntil([&] { return probe_.minimized().empty(); }, 1000);
    }
    for (int round = 0; round < 5 && !shown().empty(); ++round) {
        for (const auto& w : shown())
            if (!w.popup && probe_.hasTitleBar(w.id)) closeWindow(w.id);
        pressKey(kEscape);
        test::spinUntil([&] { return shown().empty(); }, 1000);
    }
    return shown().empty() && probe_.minimized().empty();
}

void StepPlayer::closeWindow(uint32_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = x_.atom("_NET_CLOSE_WINDOW");
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = 2; // from a user's tool, as a close button
    xcb_send_event(x_.get(), 0, x_.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    x_.flush();
}

std::optional<OurWindow> StepPlayer::openTrayMenu(int ms) {
    const auto icon = probe_.trayIcon();
    if (!icon) return std::nullopt;
    const auto known = probe_.targets();
    moveTo(icon->center());
    button(3, true);
    button(3, false);
    std::optional<OurWindow> menu;
    test::spinUntil(
        [&] {
            menu = probe_.newMenuAt(known, icon->center());
            return menu.has_value();
        },
        ms);
    return menu;
}

void StepPlayer::trayMenuRow(const Step& step) {
    if (!openTrayMenu(1500)) {
        pressKey(kEscape);
        return;
    }
    pace(250); // the menu takes the keyboard a moment after it maps
    for (int i = 0; i < step.row; ++i)
        pressKey(kDown);
    if (step.subRow > 0) {
        pressKey(kRight);
        pace(100);
        for (int i = 0; i < step.subRow; ++i)
            pressKey(kDown);
    }
    pressKey(kReturn);
}

void StepPlayer::toggleOtherWindow() {
    if (other_ && other_->state() != QProcess::NotRunning) {
        other_->terminate();
        other_->waitForFinished(3000);
        other_.reset();
        return;
    }
    other_ = std::make_unique<QProcess>();
    other_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other_->start(QStringLiteral("xterm"), {QStringLiteral("-geometry"), QStringLiteral("60x15+300+200")});
    other_->waitForStarted(3000);
}

void StepPlayer::switchWorkspace(int index) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = x_.root();
    event.type = x_.atom("_NET_CURRENT_DESKTOP");
    event.data.data32[0] = uint32_t(index);
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x_.get(), 0, x_.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    x_.flush();
}

void StepPlayer::tidyUp() {
    if (other_) toggleOtherWindow();
    switchWorkspace(0);
    monitors_.restore();
}

void StepPlayer::play(const Step& step) {
    switch (step.kind) {
    case StepKind::TrayMenuRow:
        trayMenuRow(step);
        break;
    case StepKind::TrayClick:
        if (const auto icon = probe_.trayIcon()) {
            moveTo(icon->center());
            button(step.button, true);
            button(step.button, false);
        }
        break;
    case StepKind::Click:
        moveTo(pointIn(step, step.x, step.y));
        for (int i = 0; i < step.count; ++i) {
            button(step.button, true);
            button(step.button, false);
        }
        break;
    case StepKind::Drag: {
        const QPoint from = pointIn(step, step.x, step.y);
        const QPoint to = pointIn(step, step.x2, step.y2);
        moveTo(from);
        button(step.button, true);
        pace();
        for (int i = 1; i <= 6; ++i) {
            moveTo(from + (to - from) * i / 6);
            pace(15);
        }
        button(step.button, false);
        break;
    }
    case StepKind::Key:
        pressKey(step.key, step.modifiers);
        break;
    case StepKind::DoubleTap:
        pressKey(step.key);
        pressKey(step.key);
        break;
    case StepKind::MoveRelative:
        for (int i = 0; i < step.count; ++i) {
            xcb_test_fake_input(x_.get(), XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME, XCB_NONE,
                                int16_t(step.dx / step.count), int16_t(step.dy / step.count), 0);
            x_.flush();
            pace(10);
        }
        break;
    case StepKind::MoveAbsolute: {
        const QPoint to = pointIn(step, step.x, step.y);
        x11::XcbPtr<xcb_query_pointer_reply_t> now(
            xcb_query_pointer_reply(x_.get(), xcb_query_pointer(x_.get(), x_.root()), nullptr));
        const QPoint from = now ? QPoint(now->root_x, now->root_y) : to;
        for (int i = 1; i <= step.count; ++i) {
            moveTo(from + (to - from) * i / step.count);
            pace(10);
        }
        break;
    }
    case StepKind::Warp: {
        const QPoint to = pointIn(step, step.x, step.y);
        xcb_warp_pointer(x_.get(), XCB_NONE, x_.root(), 0, 0, 0, 0, int16_t(to.x()), int16_t(to.y()));
        x_.flush();
        break;
    }
    case StepKind::WarpStroke:
        warpStroke(step);
        break;
    case StepKind::OtherWindow:
        toggleOtherWindow();
        break;
    case StepKind::Workspace:
        switchWorkspace(step.count);
        break;
    case StepKind::Monitor:
        monitors_.toggle();
        break;
    case StepKind::Theme:
        scheme_.switchOver();
        break;
    case StepKind::FocusBurst:   // FocusBursts plays it and checks what it left
    case StepKind::PickFile:     // and FilePicks this one
    case StepKind::BrowserFrame: // and BrowserFrames this one
    case StepKind::DropFile:     // and FileDrops this one
        break;
    }
    pace(120);
}

// A right-button stroke as a remote desktop or a software KVM draws it: `xdotool` run as its own
// program presses, warps the pointer (no raw motion) in six steps 30 ms apart, and lets go. A
// point past the screen's edge goes as it is, and the server stops the pointer at the edge: "--"
// keeps a negative coordinate from being read as an option, which ended the whole chain with the
// button still down.
void StepPlayer::warpStroke(const Step& step) {
    const QPoint from = pointIn(step, step.x, step.y);
    const QPoint to = pointIn(step, step.x2, step.y2);
    const auto warpTo = [](const QPoint& at) {
        return QStringList{QStringLiteral("mousemove"), QStringLiteral("--"), QString::number(at.x()),
                           QString::number(at.y())};
    };
    QStringList args = warpTo(from) << QStringLiteral("mousedown") << QStringLiteral("3");
    for (int i = 1; i <= 6; ++i)
        args << QStringLiteral("sleep") << QStringLiteral("0.03") << warpTo(from + (to - from) * i / 6);
    args << QStringLiteral("mouseup") << QStringLiteral("3");
    QProcess::execute(QStringLiteral("xdotool"), args);
}

} // namespace vl::driver
