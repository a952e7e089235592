#pragma once
// The launcher of the app's runtime on the test desktop, as the app's desktop suites show and use it.
#include "Launcher/Window/LauncherControlButton.h"
#include "Launcher/Window/LauncherWin.h"
#include "support/Display.h"
#include "support/XTestInput.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QWidget>

namespace vl::test {

inline QWidget* launcher() {
    return LauncherWin::shared().window();
}

// The launcher's shown control button that draws `symbol`.
inline QAbstractButton* launcherControl(const char* symbol) {
    if (!launcher()) return nullptr;
    for (auto* button : launcher()->findChildren<LauncherControlButton*>())
        if (button->isVisible() && button->look().symbol == QLatin1String(symbol)) return button;
    return nullptr;
}

// Shown as its shortcut shows it, with the keyboard. The window manager may leave the keyboard
// where it is for a window mapped without a person's input, so it is handed over as the shortcut
// would; it may also put it there before Qt knows the window is shown, and the keys reach it then.
inline ::testing::AssertionResult showLauncherWithKeyboard(LauncherMode mode) {
    LauncherWin::shared().show(mode, false);
    if (!spinUntil(
            [&] { return launcher() && launcher()->isVisible() && LauncherWin::shared().mode() == mode; },
            10000))
        return ::testing::AssertionFailure() << "the launcher did not come up";
    const auto hasKeys = [] { return launcher()->isActiveWindow() || xFocus() == launcher()->winId(); };
    if (!spinUntil(hasKeys, 1000)) xdotool({"windowactivate", QString::number(launcher()->winId())});
    if (!spinUntil(hasKeys, 5000))
        return ::testing::AssertionFailure()
               << "the launcher 0x" << QString::number(launcher()->winId(), 16).toStdString()
               << " did not get the keyboard; the X focus is on 0x"
               << QString::number(xFocus(), 16).toStdString();
    settleFor(400); // the fade-in and the content's drop-in
    return ::testing::AssertionSuccess();
}

// Its size and place no longer change and the window manager has framed it.
inline void settled(const QWidget* window) {
    QRect last;
    spinUntil(
        [&] {
            const QRect now = window->frameGeometry();
            const bool same = now == last && now != window->geometry();
            last = now;
            settleFor(150);
            return same;
        },
        5000);
}

} // namespace vl::test
