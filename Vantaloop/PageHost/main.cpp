// vl_page_host: the page engine in a process of its own. The app starts it with one end of a
// socket pair ("--fd N") and shows each page's view inside its own browser windows.

#include "BuildInfo.h"
#include "PageHost/ConnectedSocket.h"
#include "PageHost/PageHostSession.h"
#include "Platform/Linux/LeakCheckMappings.h"
#include "Platform/Linux/TerminationSignals.h"
#include "Platform/X11/DisplayLoss.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11EmbeddedWindow.h"

#include <QApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <vector>

#include <sys/prctl.h>

#if defined(__SANITIZE_ADDRESS__)
// The page engine's own teardown deletes an object of its own as a smaller type, inside its
// library (scripts/asan.supp): that one check is off in this process, the only one that runs it.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif

int main(int argc, char* argv[]) {
    // Goes with the app, however the app ends; the signal closes the pages as Quit does.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const auto socket = vl::pagehost::connectedSocket(argc, argv);
    if (!socket) {
        std::fprintf(stderr,
                     "vl_page_host: started without the app's connection (--fd N, a connected socket)\n");
        return 2;
    }
    if (const auto problem = vl::x11::displayProblem(argc, argv)) {
        std::fprintf(stderr, "vl_page_host: %s\n", problem->constData());
        return 1;
    }
    // The engine composites its pages with OpenGL in a context shared with this process's views.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The app's window class: the window manager, and the app's checks for its own windows, take
    // the page's windows (developer tools, menus) for the app's.
    static char nameSwitch[] = "-name";
    static char instance[] = VL_PAGE_HOST_WINDOW_INSTANCE;
    std::vector<char*> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + 1, {nameSwitch, instance});
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    QApplication app(count, arguments.data());
    vl::x11::endQuietlyOnDisplayLoss();
    QApplication::setApplicationName(QStringLiteral(VL_BUILD_APP_NAME));
    QApplication::setApplicationVersion(QStringLiteral(VL_BUILD_APP_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral(VL_BUILD_BUNDLE_ID));
    QApplication::setQuitOnLastWindowClosed(false);
    vl::EmbeddedWindow::setShared(vl::x11::X11EmbeddedWindow::open());

    vl::pagehost::PageHostSession session(*socket);
    session.onEnded = [](int code) { QCoreApplication::exit(code); };
    vl::onTerminationSignal([&session](int) { session.quit(); }, std::chrono::seconds(5));
    const int code = QApplication::exec();
#if defined(__SANITIZE_ADDRESS__)
    vl::keepLibrariesMappedForTheLeakCheck();
#endif
    return code;
}
