#include "App/Controller/AppRuntime.h"

#include "App/Controller/BrowserWiring.h"
#include "App/Controller/GestureWiring.h"
#include "App/Controller/SettingsDamageNotice.h"
#include "App/Controller/SpaceWiring.h"
#include "App/Controller/VantaloopMonitor.h"
#include "Base/AppIdentity.h"
#include "Base/Debug.h"
#include "Base/DesktopWorkers.h"
#include "Base/ExitDeadline.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/SettingsChecks.h"
#include "Base/SettingsStore.h"
#include "Browser/BrowserEngineHost.h"
#include "Components/BehindWindowBlur.h"
#include "Components/Compositor.h"
#include "Components/Dialog.h"
#include "Components/KitPrompts.h"
#include "Components/OkAlert.h"
#include "Components/ScreenKeeper.h"
#include "Components/SheetKeys.h"
#include "Components/ShortcutRecorder.h"
#include "Components/ThemeIconGuard.h"
#include "Focus/Focus.h"
#include "Focus/FocusSettingWin.h"
#include "Gestures/SwiftKeyboard.h"
#include "Gestures/SwiftMod.h"
#include "Gestures/SwiftMouse.h"
#include "Gestures/SwiftSettingWin.h"
#include "Input/InputEventManager.h"
#include "Launcher/Appearance/LauncherBlurSupport.h"
#include "Launcher/Appearance/LauncherSettingWin.h"
#include "Launcher/Appearance/LauncherShortcutView.h"
#include "Launcher/Data/LaunchManager.h"
#include "Launcher/Data/LauncherMonitor.h"
#include "Launcher/Launcher.h"
#include "Launcher/Window/LauncherWin.h"
#include "Magnet/Magnet.h"
#include "Magnet/MagnetSettingWin.h"
#include "Platform/AppServices.h"
#include "Platform/CapabilityProbe.h"
#include "Platform/ColorSchemePreference.h"
#include "Platform/OverlayStacking.h"
#include "Platform/WindowShape.h"
#include "Platform/WindowSystem.h"
#include "Services/AppManager.h"
#include "Services/AppSettings.h"
#include "Services/DailyTaskManager.h"
#include "Services/IconManager.h"
#include "Services/LanguageManager.h"
#include "Services/MakerLinks.h"
#include "Services/PermissionManager.h"
#include "Services/ShareManager.h"
#include "Services/StartupManager.h"
#include "Services/ThemeIcons.h"
#include "Services/ThemeManager.h"
#include "Settings/AppSettingWin.h"
#include "Settings/OnboardingWin.h"
#include "Slide/Slide.h"
#include "Slide/SlideMonitor.h"
#include "Slide/SlideSettingWin.h"
#include "Space/Space.h"
#include "Space/SpaceManager.h"
#include "Space/SpaceSettingWin.h"
#include "Store/DatabaseManager.h"
#include "Store/InstallManager.h"
#include "Switcher/Switcher.h"
#include "Switcher/SwitcherSettingWin.h"
#include "Switcher/SwitcherWin.h"
#include "Switcher/SwitcherWindowUtil.h"
#include "Updater/UpdateDialogWin.h"
#include "Updater/UpdateManager.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QUrl>

#include <optional>

namespace vl {

namespace {

// What must be written before the process ends without its teardown: every file being written,
// the settings, the store closed on its own queue (its write-ahead log folded in).
void finishWrites() {
    desktopworkers::finishWrites();
    SettingsStore::shared().sync();
    DatabaseManager::shared().closeFile();
}

} // namespace

AppRuntime::AppRuntime() : instance_(SingleInstance::defaultSocketPath()) {
    LanguageManager::shared(); // decides the interface language before any text is looked up
    controller_ = std::make_unique<Vantaloop>(environment(), features());
    wireGestureHooks();
    wireSnapshotsToSlide(SlideMonitor::shared());
    connect(&instance_, &SingleInstance::reopenRequested, this,
            [this] { controller_->handleReopen(hasVisibleWindows()); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { shutdown(); });
    OnboardingHooks onboarding;
    onboarding.isTrusted = [] { return PermissionManager::shared().isAccessibilityTrusted(); };
    onboarding.missingCapabilities = [] { return PermissionManager::shared().missingSummary(); };
    onboarding.openHelp = [] { PermissionManager::shared().openAccessibilitySettings(); };
    onboarding.start = [this] { controller_->start(); };
    onboarding.isStarted = [this] { return controller_->canUse(); };
    onboarding.openLauncher = [] {
        if (isLauncherEnabled()) LauncherWin::shared().toggle(LauncherMode::launcher, false);
    };
    onboarding.terminate = [] { QCoreApplication::quit(); };
    OnboardingWin::shared().setHooks(std::move(onboarding));
    AppSettingWin::shared().setCheckForUpdates([] {
        UpdateDialogWin::shared().show();
        UpdateManager::shared().checkForUpdates(false);
    });
    Space::setOpenSpaceView([] { LauncherWin::shared().toggle(LauncherMode::space, false); });
    LauncherShortcutView::setGestureSettingsOpener(
        [](const QString&, const QString&) { SwiftSettingWin::shared().showKeyboardFeatures(); });
}

AppRuntime::~AppRuntime() {
    shutdown();
    // Desktop connections belong to the event loop: close them while it still exists, on this
    // thread, once no worker holds one.
    desktopworkers::finishAll();
    if (desktop_.input) InputEventManager::shared().setSource(nullptr);
    if (desktop_.windows) WindowSystem::setShared(nullptr);
    if (desktop_.overlayStacking) OverlayStacking::setShared(nullptr);
    if (desktop_.blurBehind) BlurBehind::setShared(nullptr);
    if (desktop_.windowShape) WindowShape::setShared(nullptr);
    if (desktop_.colorScheme) ColorSchemePreference::setShared(nullptr);
    BrowserEngineHost::shared().setEmbeddedClient(nullptr);
}

void AppRuntime::useDesktop(Desktop desktop) {
    desktop_ = std::move(desktop);
    installKitPrompts();
    kit::installSheetKeys();
    // A relaunched copy must find the single-instance socket free and the keys ungrabbed:
    // dropping the input source closes its grab connection, which ends the event tap and
    // every key and right-button grab at once.
    AppManager::setBeforeRelaunch([this] {
        InputEventManager::shared().removeAllListeners();
        InputEventManager::shared().setSource(nullptr);
        desktop_.input.reset();
        releaseSingleInstance();
    });
    CapabilityProbe::setShared(desktop_.capabilities);
    LoginItemService::setShared(desktop_.loginItems);
    ColorSchemePreference::setShared(desktop_.colorScheme);
    AppOpener::setShared(desktop_.appOpener);
    Compositor::setProbe(desktop_.compositorRunning);
    Dialog::setApplicationProvider(Dialog::providerFor(desktop_.installedApps));
    kit::guardStyleIcons();
    themeicons::useDesktopTheme();
    themeicons::setDesktop(desktop_.installedApps,
                           desktop_.desktopEntries ? desktop_.desktopEntries->dataDirs() : QStringList());
    // The switcher loads its list on a worker, which may wait for the icon worker.
    SwitcherWindowUtil::setAppIconLookup(&themeicons::loadAppIcon);
    LaunchManager::Environment launching;
    launching.apps = desktop_.installedApps;
    launching.entries = desktop_.desktopEntries;
    launching.busActivation = desktop_.busActivation;
    launching.terminal = desktop_.terminal;
    LaunchManager::setSharedEnvironment(std::move(launching));
    // Recorded shortcuts name key positions, as the global hotkeys match them.
    ShortcutRecorder::setKeyTranslator(
        [toVirtual = desktop_.virtualKeyForScanCode](const QKeyEvent& event) -> std::optional<std::uint16_t> {
            if (toVirtual)
                if (auto code = toVirtual(event.nativeScanCode())) return code;
            return ShortcutRecorder::keyCodeFromQtKey(event.key(), event.modifiers());
        });
    if (desktop_.windows) WindowSystem::setShared(desktop_.windows);
    if (desktop_.overlayStacking) OverlayStacking::setShared(desktop_.overlayStacking);
    if (desktop_.blurBehind) BlurBehind::setShared(desktop_.blurBehind);
    // The launcher's background blur takes effect where the desktop blurs behind windows.
    setLauncherBlurProbe([] { return BehindWindowBlur::available(); });
    if (desktop_.windowShape) WindowShape::setShared(desktop_.windowShape);
    // The pages' views, embedded in the browser windows, learn of focus and keys through it.
    BrowserEngineHost::shared().setEmbeddedClient(desktop_.embeddedClient);
    if (desktop_.input)
        InputEventManager::shared().setSource(desktop_.input);
    else
        Debug::log("No X11 input: hotkeys and gestures are unavailable");
}

AppRuntime::Claim AppRuntime::claimSingleInstance() {
    if (instance_.notifyRunning()) return Claim::otherCopyRuns;
    if (instance_.listen()) return Claim::claimed;
    // Lost a race with a copy starting at the same moment, or the folder refuses the socket.
    return instance_.notifyRunning() ? Claim::otherCopyRuns : Claim::failed;
}

void AppRuntime::launch() {
    launched_ = true;
    freedMemory_ = std::make_unique<FreedMemoryRelease>();
    // A monitor unplugged or rearranged leaves no window of ours out of reach.
    ScreenKeeper::install();
    // A settings folder that cannot be written keeps every change only until the app ends.
    setSettingsWriteFailureHandler([](const QString&) {
        OkAlert::show(AppIdentity::appName(), localized(QStringLiteral("vantaloop.settings.unwritable")));
    });
    // Told before onboarding or the features start, which a settings file read as empty
    // would otherwise bring back without a word.
    if (const auto notice =
            settingsDamageNotice(SettingsStore::shared(), [](const QString& line) { Debug::log(line); }))
        MainQueue::async([message = *notice] { OkAlert::show(AppIdentity::appName(), message); });
    controller_->launch();
    UpdateManager::shared().removeLeftovers();
    // Every restart (a new language too) hands the desktop over as an update's does: this copy
    // stays until the new one is up.
    AppManager::setRestartHandler(
        [](const QString& executable) { UpdateManager::shared().restartNow(executable); });
    // Started again after a new version failed to come up: the dialog says so.
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype rolledBack = arguments.indexOf(UpdateManager::rolledBackArgument);
    if (rolledBack >= 0 && rolledBack + 1 < arguments.size())
        MainQueue::async(
            [version = arguments.at(rolledBack + 1)] { UpdateManager::shared().reportRolledBack(version); });
    // A version installed but never started is tried now, however this copy was started.
    UpdateManager::shared().settleTrialAtStart(rolledBack >= 0);
}

void AppRuntime::shutdown() {
    // A copy that handed over to the running one started nothing, and the log is the
    // running copy's to write.
    if (shutDown_ || !launched_) return;
    shutDown_ = true;
    AppManager::setRestartHandler({});
    controller_->stop();
    // The browser windows and the page engine's process end here, so "Stopped" is the log's last line.
    if (BrowserEngineHost::shared().wasAskedFor()) BrowserEngineHost::shared().shutdown();
    instance_.release();
    Debug::log("Stopped");
}

void AppRuntime::endWithoutTeardownWhenSafe(int code) {
    if (!shutDown_) return;
    // Text we copied is handed to the desktop's clipboard keeper as the application object goes
    // (a selection is not: it ends with its window either way).
    if (const QClipboard* clipboard = QGuiApplication::clipboard(); clipboard && clipboard->ownsClipboard())
        return;
    ExitDeadline::endWithoutTeardown(code, finishWrites);
}

bool AppRuntime::hasVisibleWindows() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && !qobject_cast<QMenu*>(widget)) return true;
    return false;
}

ControllerEnvironment AppRuntime::environment() {
    ControllerEnvironment env;
    env.becomeAccessory = [] { QApplication::setQuitOnLastWindowClosed(false); };
    env.migrateLegacyLaunchAgent = [] {
        StartupManager::shared().migrateLegacyLaunchAgent();
        StartupManager::shared().repairStaleEntry();
    };
    env.appFirstRun = [] { return AppSettings::appFirstRun(); };
    env.isTrusted = [] { return PermissionManager::shared().isAccessibilityTrusted(); };
    env.showOnboarding = [](bool firstRun) {
        // Says in the log why the features wait, as the configuration page says it on screen.
        const QStringList missing = CapabilityProbe::shared().probe().missing();
        if (!missing.isEmpty()) Debug::log("Desktop check: missing " + missing.join(", "));
        OnboardingWin::shared().show(firstRun);
    };
    env.applyThemeAndIcon = [] {
        ThemeManager::shared().applyTheme();
        IconManager::applyAppIcon();
    };
    env.observeActiveSpace = [this](std::function<void()> onChange) {
        return desktop_.observeActiveSpace ? desktop_.observeActiveSpace(std::move(onChange)) : Observation{};
    };
    env.createStatusBar = [this] {
        statusBar_ = std::make_unique<StatusBarView>(
            [this] { return menuState(); },
            [this](StatusMenuAction a, qint64 id) { handleMenuAction(a, id); }, desktop_.flushRequests);
    };
    env.installIfNeeded = [this] {
        // The store is opened here for the first time, so it knows whether it made the file.
        auto& store = DatabaseManager::shared();
        InstallManager(*desktop_.installedApps).installIfNeeded(store);
        if (store.openProblem() == OpenProblem::none) return;
        const char* key = "vantaloop.store.unavailable";
        if (store.openProblem() == OpenProblem::damagedKeptAside) key = "vantaloop.store.damaged";
        if (store.openProblem() == OpenProblem::readOnly) key = "vantaloop.store.read_only";
        const QString message = localized(QString::fromLatin1(key));
        // Told once the start is done, so a waiting alert never holds the features back.
        MainQueue::async([message] { OkAlert::show(AppIdentity::appName(), message); });
    };
    env.log = [](const QString& line) { Debug::log(line); };
    env.appName = AppIdentity::appName();
    env.appVersion = AppIdentity::appVersion();
    env.checkInputHealth = [] { InputEventManager::shared().checkHealth(); };
    env.pauseTools = [](bool paused) {
        InputEventManager::shared().setPaused(paused);
        if (paused)
            Debug::log("Desktop check: missing " + CapabilityProbe::shared().probe().missing().join(", ") +
                       "; tools paused until it is back");
        else
            Debug::log("Desktop check: all present again; tools go on");
    };
    env.tellDesktopAccessLost = [] {
        const QString missing = PermissionManager::shared().missingSummary();
        Debug::log("Desktop check: still missing after a wait; told the user");
        OkAlert::show(AppIdentity::appName(),
                      localized(QStringLiteral("vantaloop.desktop.access_lost")) + "\n" + missing);
    };
    env.runDailyTask = [](const QString& name, double interval, std::function<void()> task) {
        DailyTaskManager::run(name, interval, task);
    };
    // A build without an update site has nothing to check.
    env.appAutoCheckUpdate = [] { return AppSettings::hasUpdateSite() && AppSettings::appAutoCheckUpdate(); };
    env.checkForUpdates = [] {
        UpdateManager::shared().checkForUpdates(true, UpdateManager::CheckOrigin::daily);
    };
    env.isLauncherEnabled = [] { return isLauncherEnabled(); };
    env.toggleLauncher = [] { LauncherWin::shared().toggle(LauncherMode::launcher, true); };
    env.anyHolderHasWindow = [] {
        return AppSettingWin::shared().window() || UpdateDialogWin::shared().window() ||
               LauncherSettingWin::shared().window() || SwiftSettingWin::shared().window() ||
               MagnetSettingWin::shared().window() || FocusSettingWin::shared().window() ||
               SlideSettingWin::shared().window() || SwitcherSettingWin::shared().window() ||
               SpaceSettingWin::shared().window();
    };
    env.someApplicationActive = [] { return WindowSystem::shared()->activeWindow() != 0; };
    env.hideLauncher = [] { LauncherWin::shared().hideIfShown(); };
    env.closeSwitcher = [] { SwitcherWin::shared().close(); };
    env.clearListenersAndStopTap = [] { InputEventManager::shared().removeAllListeners(); };
    return env;
}

FeatureRegistry AppRuntime::features() {
    FeatureRegistry registry;
    registry.add(
        "VantaloopMonitor", [] { VantaloopMonitor::shared().start(); },
        [] { VantaloopMonitor::shared().stop(); });
    registry.add(
        "Launcher",
        [] {
            wireBrowserHooks();
            LauncherMonitor::shared().hooks().otherKeyDown = [](double time) {
                SwiftKeyboard::handleOtherKeyDown(time);
            };
            Launcher::shared().setup();
        },
        [] {
            Launcher::shared().stop();
            Launcher::shared().finishAtExit();
        });
    registry.add(
        "SwiftMod", [] { SwiftMod::shared(); }, [] { SwiftMod::shared().stop(); });
    registry.add("SwiftKeyboard", [] { SwiftKeyboard::shared().start(); });
    registry.add("SwiftMouse", [] { SwiftMouse::shared().start(); });
    registry.add(
        "Magnet", [] { Magnet::shared().start(); }, [] { Magnet::shared().stopIfRunning(); });
    registry.add(
        "Space", [] { Space::shared().start(); }, [] { Space::shared().stopIfRunning(); });
    registry.add(
        "Focus", [] { Focus::shared().start(); }, [] { Focus::shared().stopIfRunning(); });
    registry.add(
        "Slide", [] { Slide::shared().start(); }, [] { Slide::shared().stopIfRunning(); });
    registry.add(
        "Switcher", [] { Switcher::shared().start(); }, [] { Switcher::shared().stopIfRunning(); });
    return registry;
}

StatusMenuState AppRuntime::menuState() const {
    StatusMenuState state;
    state.launcherEnabled = isLauncherEnabled();
    state.focusEnabled = Focus::isEnabled();
    state.spaceEnabled = Space::isEnabled();
    for (const auto& space : SpaceManager::shared().availableSpaces())
        state.snapshots.push_back({space.id, space.name});
    state.feedbackAvailable = makerLink(MakerLink::feedback).has_value();
    state.privacyAvailable = makerLink(MakerLink::privacy).has_value();
    state.shareAvailable = AppSettings::hasUpdateSite();
    state.updatesAvailable = AppSettings::hasUpdateSite();
    return state;
}

void AppRuntime::handleMenuAction(StatusMenuAction action, qint64 snapshotId) {
    using A = StatusMenuAction;
    switch (action) {
    case A::None:
        break;
    case A::OpenLauncher:
        LauncherWin::shared().toggle(LauncherMode::launcher, false);
        break;
    case A::OpenFocus:
        Focus::toggleEnabled(); // its change notification queues the menu's rebuild
        break;
    case A::RestoreSnapshot:
        for (const auto& space : SpaceManager::shared().availableSpaces())
            if (space.id == snapshotId) SpaceManager::shared().restoreSpace(space);
        break;
    case A::ShowLauncherSettings:
        LauncherSettingWin::shared().show();
        break;
    case A::ShowSwiftSettings:
        SwiftSettingWin::shared().show("mouse");
        break;
    case A::ShowMagnetSettings:
        MagnetSettingWin::shared().show();
        break;
    case A::ShowSpaceSettings:
        SpaceSettingWin::shared().show();
        break;
    case A::ShowFocusSettings:
        FocusSettingWin::shared().show();
        break;
    case A::ShowSlideSettings:
        SlideSettingWin::shared().show();
        break;
    case A::ShowSwitcherSettings:
        SwitcherSettingWin::shared().show();
        break;
    case A::ShowAppSettings:
        AppSettingWin::shared().show();
        break;
    case A::CheckUpdate:
        UpdateDialogWin::shared().show();
        UpdateManager::shared().checkForUpdates(false);
        break;
    case A::ShowAboutPage:
        AppSettingWin::shared().show(SettingsTab::about);
        break;
    case A::AboutFeedback:
        if (const auto url = makerLink(MakerLink::feedback)) QDesktopServices::openUrl(*url);
        break;
    case A::ShareApp:
        ShareManager::shareApp();
        break;
    case A::AboutPrivacy:
        if (const auto url = makerLink(MakerLink::privacy)) QDesktopServices::openUrl(*url);
        break;
    case A::Quit:
        QCoreApplication::quit();
        break;
    }
}

} // namespace vl
