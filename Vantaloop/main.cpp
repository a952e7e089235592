#include "BuildInfo.h"
#include "Platform/Linux/TerminationSignals.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(VL_BUILD_APP_NAME));
    QApplication::setApplicationVersion(QStringLiteral(VL_BUILD_APP_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral(VL_BUILD_BUNDLE_ID));
    // A tray utility: closing its last window never quits it.
    QApplication::setQuitOnLastWindowClosed(false);

    vl::onTerminationSignal([](int) { QCoreApplication::quit(); });
    return QApplication::exec();
}
