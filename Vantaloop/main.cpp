#include "App/AppManager.h"
#include "App/Controller/AppRuntime.h"
#include "App/Debug.h"
#include "BuildInfo.h"
#include "Components/Compositor.h"
#include "Components/Dialog.h"
#include "Components/KitPrompts.h"
#include "Components/ShortcutRecorder.h"
#include "Input/InputEventManager.h"
#include "Platform/DesktopBackends.h"
#include "Platform/Linux/AutostartLoginItems.h"
#include "Platform/Linux/DesktopAppResolver.h"
#include "Platform/Linux/InstalledApps.h"
#include "Platform/Linux/TerminationSignals.h"

#include <QApplication>
#include <QKeyEvent>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(VL_BUILD_APP_NAME));
    QApplication::setApplicationVersion(QStringLiteral(VL_BUILD_APP_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral(VL_BUILD_BUNDLE_ID));
    // A tray utility: closing its last window never quits it.
    QApplication::setQuitOnLastWindowClosed(false);

    vl::AppRuntime runtime;
    if (!runtime.claimSingleInstance()) return 0; // the running copy handles the reopen

    const auto installedApps = std::make_shared<vl::LinuxInstalledApps>();
    vl::linuxdesktop::installAppServices();
    vl::installKitPrompts();
    vl::Compositor::setProbe(vl::createCompositorProbe());
    vl::Dialog::setApplicationProvider(vl::Dialog::providerFor(installedApps));
    // Recorded shortcuts name key positions, as the global hotkeys match them.
    vl::ShortcutRecorder::setKeyTranslator([](const QKeyEvent& event) -> std::optional<std::uint16_t> {
        if (auto code = vl::virtualKeyForScanCode(event.nativeScanCode())) return code;
        return vl::ShortcutRecorder::keyCodeFromQtKey(event.key(), event.modifiers());
    });
    // A relaunched copy must find the single-instance socket free.
    vl::AppManager::setBeforeRelaunch([&runtime] { runtime.releaseSingleInstance(); });
    vl::CapabilityProbe::setShared(vl::createDesktopCapabilityProbe());
    if (auto windows = vl::createDesktopWindowSystem(vl::makeDesktopAppResolver(installedApps)))
        vl::WindowSystem::setShared(windows);
    if (auto stacking = vl::createDesktopOverlayStacking()) vl::OverlayStacking::setShared(stacking);
    if (auto input = vl::createDesktopInputSource())
        vl::InputEventManager::shared().setSource(input);
    else
        vl::Debug::log("No X11 input: hotkeys and gestures are unavailable");

    vl::onTerminationSignal([](int) { QCoreApplication::quit(); });
    runtime.launch();
    const int code = QApplication::exec(); // quitting ran the shutdown order
    // Desktop connections belong to the event loop: close them while it still exists.
    vl::InputEventManager::shared().setSource(nullptr);
    vl::OverlayStacking::setShared(nullptr);
    vl::WindowSystem::setShared(nullptr);
    return code;
}
