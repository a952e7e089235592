#include "App/Controller/AppRuntime.h"
#include "Base/Debug.h"
#include "Base/ExitDeadline.h"
#include "Base/SettingsStore.h"
#include "BuildInfo.h"
#include "Components/ThemeIconGuard.h"
#include "Platform/Linux/ClosedOutput.h"
#include "Platform/Linux/FreedMemory.h"
#include "Platform/Linux/LeakCheckMappings.h"
#include "Platform/Linux/TerminationSignals.h"
#include "Platform/SessionBus.h"
#include "Platform/X11/DisplayLoss.h"
#include "Platform/X11/X11Desktop.h"
#include "Services/Handover.h"
#include "Store/DatabaseManager.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    // Screen-sized pictures (Focus's stills, backgrounds) go back to the system once let go.
    vl::returnLargeBlocksAtOnce();
    vl::keepRunningWhenOutputCloses();
    // Before anything asks for the session bus (Qt does as the application starts).
    vl::sessionbus::keepFromStartingOne();
    // Made before the application object, so it goes after it: the application object's end is
    // bounded by a deadline a termination signal starts. A deadline that passes writes what
    // settings and store still hold before the process ends.
    const vl::ExitDeadline exitDeadline([] {
        vl::SettingsStore::shared().sync();
        vl::DatabaseManager::shared().onQueue([] {});
    });
    // Qt aborts without a display it can open; one plain line says why instead.
    if (const auto problem = vl::x11::displayProblem(argc, argv)) {
        std::fprintf(stderr, "%s: %s\n", VL_BUILD_APP_NAME, problem->constData());
        return 1;
    }
    // No shared OpenGL context: it would map a GL driver at every start. The browser's page
    // engine runs in a process of its own.
    vl::kit::GuardedApplication app(argc, argv);
    vl::x11::endCleanlyOnDisplayLoss();
    QApplication::setApplicationName(QStringLiteral(VL_BUILD_APP_NAME));
    QApplication::setApplicationVersion(QStringLiteral(VL_BUILD_APP_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral(VL_BUILD_BUNDLE_ID));
    // A tray utility: closing its last window never quits it.
    QApplication::setQuitOnLastWindowClosed(false);

    vl::AppRuntime runtime;
    // A copy started by an update waits until the running copy has let go of the desktop;
    // without its answer that copy keeps running and this one ends.
    const auto handover = vl::HandoverClient::fromArguments(QCoreApplication::arguments());
    if (handover && !handover->waitForRelease()) return 1;
    switch (runtime.claimSingleInstance()) {
    case vl::AppRuntime::Claim::claimed:
        break;
    case vl::AppRuntime::Claim::otherCopyRuns: // it handles the reopen
        vl::Debug::print(QStringLiteral(VL_BUILD_APP_NAME " is already running on this display."));
        return 0;
    case vl::AppRuntime::Claim::failed:
        std::fprintf(stderr, "%s\n",
                     qPrintable(QStringLiteral(VL_BUILD_APP_NAME ": cannot open the socket %1 that keeps "
                                                                 "it to one copy per display.")
                                    .arg(vl::SingleInstance::defaultSocketPath())));
        return 1;
    }

    runtime.useDesktop(vl::x11::makeDesktop());
    // A busy interface thread still ends within the bound: the signal starts the deadline itself.
    // The log names each signal and its sender, so that an end nobody asked for can be traced.
    vl::onTerminationSignal([](int) { QCoreApplication::quit(); }, std::chrono::seconds(5),
                            [](const QString& line) { vl::Debug::log(line); });
    runtime.launch();
    if (handover) QTimer::singleShot(0, [&handover] { handover->reportUp(); });
    const int code = QApplication::exec(); // quitting ran the shutdown order
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers' checks run at a normal exit, after the whole teardown.
    runtime.endWithoutTeardownWhenSafe(code);
#endif
#if defined(__SANITIZE_ADDRESS__)
    vl::keepLibrariesMappedForTheLeakCheck();
#endif
    return code;
}
