/*
 * Assembles the X11 implementation of the desktop interfaces, and tests beforehand whether a
 * display can be reached. The test works from the command line and the environment alone and
 * closes the connection it opened. The assembly fills one struct whose parts share objects: the
 * installed applications serve both the window resolver and the opener, and the opener also takes
 * the bus activation. Parts that use the toolkit's connection, such as the embedded client, come
 * out null unless the application object already exists.
 */
#include "Platform/X11/X11Desktop.h"

#include "Platform/Linux/AutostartLoginItems.h"
#include "Platform/Linux/DesktopAppOpener.h"
#include "Platform/Linux/DesktopAppResolver.h"
#include "Platform/Linux/InstalledApps.h"
#include "Platform/Linux/LinuxDesktopEntries.h"
#include "Platform/Linux/PortalColorScheme.h"
#include "Platform/Linux/SessionBusActivation.h"
#include "Platform/X11/CapabilityProbe.h"
#include "Platform/X11/Compositor.h"
#include "Platform/X11/X11ActiveSpace.h"
#include "Platform/X11/X11BlurBehind.h"
#include "Platform/X11/X11EmbeddedClient.h"
#include "Platform/X11/X11InputSource.h"
#include "Platform/X11/X11KeyMap.h"
#include "Platform/X11/X11OverlayStacking.h"
#include "Platform/X11/X11WindowShape.h"
#include "Platform/X11/X11WindowSystem.h"

#include "Platform/X11/XConnection.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace vl::x11 {

namespace {
// The value of "-name value" or "-name=value" (one or two leading dashes), as Qt reads it.
std::optional<QByteArray> argument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        QByteArray arg(argv[i]);
        // Dropping one dash makes "--display" and "-display" compare alike.
        if (arg.startsWith("--")) arg.remove(0, 1);
        const QByteArray flag = QByteArray("-") + name;
        // A flag that is the last word has no value and does not match, so the caller falls back
        // to the environment.
        if (arg == flag && i + 1 < argc) return QByteArray(argv[i + 1]);
        // For "-display=:1" the flag is 8 characters long, so the value starts at index 9 and is
        // ":1".
        if (arg.startsWith(flag + "=")) return arg.mid(flag.size() + 1);
    }
    return std::nullopt;
}
} // namespace

std::optional<QByteArray> displayProblem(int argc, char** argv) {
    const QByteArray platform = argument(argc, argv, "platform").value_or(qgetenv("QT_QPA_PLATFORM"));
    // With no platform named the display is checked as for xcb. Comparing the prefix also accepts
    // a name with options after it, as in "xcb:option".
    if (!platform.isEmpty() && !platform.startsWith("xcb")) return std::nullopt;
    const QByteArray display = argument(argc, argv, "display").value_or(qgetenv("DISPLAY"));
    if (display.isEmpty())
        return QByteArray("no X11 display is set (DISPLAY is empty); start it in an X11 desktop session.");
    const auto [connection, screen] = XConnection::connectBare(display);
    if (!connection) return "cannot open the X11 display \"" + display + "\".";
    xcb_disconnect(connection);
    return std::nullopt;
}

Desktop makeDesktop() {
    Desktop desktop;
    auto installedApps = std::make_shared<LinuxInstalledApps>();
    desktop.installedApps = installedApps;
    desktop.desktopEntries = std::make_shared<LinuxDesktopEntries>();
    // Without a window system desktop.windows stays null and the rest is still built. The resolver
    // is set before the move, which leaves the local pointer empty.
    if (auto windows = X11WindowSystem::open()) {
        // Windows' applications are named after their installed desktop entries.
        windows->setAppResolver(makeDesktopAppResolver(installedApps));
        desktop.windows = std::move(windows);
    }
    desktop.busActivation = std::make_shared<linuxdesktop::SessionBusActivation>(
        linuxdesktop::PortalColorScheme::runningSessionBus());
    desktop.appOpener = std::make_shared<DesktopAppOpener>(installedApps, desktop.busActivation);
    desktop.terminal = [] { return terminalPrefix(); };
    desktop.overlayStacking = X11OverlayStacking::open();
    desktop.windowShape = X11WindowShape::open();
    desktop.input = X11InputSource::create();
    desktop.capabilities = std::make_shared<X11CapabilityProbe>();
    desktop.loginItems = std::make_shared<linuxdesktop::AutostartLoginItems>();
    desktop.observeActiveSpace = [](std::function<void()> onChange) {
        return observeActiveSpaceChanges(std::move(onChange));
    };
    desktop.compositorRunning = makeCompositorProbe();
    desktop.blurBehind = X11BlurBehind::open();
    desktop.embeddedClient = X11EmbeddedClient::open();
    desktop.colorScheme = std::make_shared<linuxdesktop::PortalColorScheme>(
        linuxdesktop::PortalColorScheme::runningSessionBus());
    // Key code 38 becomes evdev code 30. Codes below the shift are turned away first, because the
    // unsigned subtraction would wrap to a huge number.
    desktop.virtualKeyForScanCode = [](std::uint32_t nativeScanCode) -> std::optional<std::uint16_t> {
        // X key codes are evdev codes shifted by 8.
        if (nativeScanCode < kEvdevToXKeycode) return std::nullopt;
        return virtualKeyForEvdev(nativeScanCode - kEvdevToXKeycode);
    };
    // The connection is looked up at each call, so nothing is kept from before the application
    // existed or after it is gone. xcb buffers requests, and the flush sends them without waiting
    // for replies.
    desktop.flushRequests = [] {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (x11 && x11->connection()) xcb_flush(x11->connection());
    };
    return desktop;
}

} // namespace vl::x11
