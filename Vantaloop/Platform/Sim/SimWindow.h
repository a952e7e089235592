#pragma once

#include "Platform/WindowSystem.h"

#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>

namespace vl::sim {

// One client window of the simulated desktop.
struct SimWindow {
    static constexpr int onAllDesktops = -1;

    WindowNumber id = 0;  // 0: the desktop picks the next free number
    std::int32_t pid = 0; // 0: the window has no known process
    std::optional<QString> title;
    QRectF frame;
    WindowType type = WindowType::Normal;
    double alpha = 1.0;
    bool keptAbove = false;
    bool minimized = false;
    bool fullScreen = false;
    bool maximized = false;   // a move or resize un-maximizes it first, as the window manager does
    int desktop = 0;          // the desktop it is on; onAllDesktops: every one
    bool acceptsFocus = true; // false: raised on request but never becomes active
    bool hasCloseButton = true;
    bool closesOnShortcut = true; // the application closes it on the close shortcut
    QRectF frameBeforeFullScreen;
};

// One client process of the simulated desktop.
struct SimApp {
    std::int32_t pid = 0;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> name;
    QString executablePath;
    RunningApp::Policy policy = RunningApp::Policy::Regular;
};

} // namespace vl::sim
