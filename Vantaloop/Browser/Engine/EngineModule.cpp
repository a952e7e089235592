#include "Browser/BrowserEngine.h"
#include "Browser/Engine/EngineProfiles.h"

#include <QByteArray>
#include <QStringList>

#include <unistd.h>

namespace {

// Must run before the engine's first profile: the engine reads its switches once.
void prepareEngineSwitches(quint16 forwardingPort) {
    QStringList flags =
        QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")).split(' ', Qt::SkipEmptyParts);
    // Developer tools stay in this process: no debugging port, whoever asked for one.
    flags.removeIf([](const QString& flag) {
        return flag.contains(QLatin1String("remote-debugging")) || flag.startsWith(QLatin1String("--proxy"));
    });
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    // Every page goes through our forwarding proxy, loopback addresses too, so the route of
    // each page is decided in one place.
    flags << QStringLiteral("--proxy-server=http://127.0.0.1:%1").arg(forwardingPort)
          << QStringLiteral("--proxy-bypass-list=<-loopback>");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.join(' ').toLocal8Bit());
    // The engine's sandbox cannot run as root.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace

extern "C" Q_DECL_EXPORT vl::BrowserEngine* vlCreateBrowserEngine(const vl::BrowserEngineConfig* config) {
    if (!config || config->forwardingPort == 0) return nullptr;
    prepareEngineSwitches(config->forwardingPort);
    return new vl::engine::EngineProfiles(*config);
}
