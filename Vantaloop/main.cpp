#include "App/Controller/AppRuntime.h"
#include "BuildInfo.h"
#include "Platform/Linux/TerminationSignals.h"
#include "Platform/X11/X11Desktop.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // No shared OpenGL context: it would map a GL driver at every start. The browser's page
    // engine, loaded when the first browser window opens, draws in software without one.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(VL_BUILD_APP_NAME));
    QApplication::setApplicationVersion(QStringLiteral(VL_BUILD_APP_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral(VL_BUILD_BUNDLE_ID));
    // A tray utility: closing its last window never quits it.
    QApplication::setQuitOnLastWindowClosed(false);

    vl::AppRuntime runtime;
    if (!runtime.claimSingleInstance()) return 0; // the running copy handles the reopen

    runtime.useDesktop(vl::x11::makeDesktop());
    vl::onTerminationSignal([](int) { QCoreApplication::quit(); });
    runtime.launch();
    return QApplication::exec(); // quitting ran the shutdown order
}
