#include "Browser/Engine/EngineProfiles.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QStringList>

#include <atomic>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// The engine reads its switches from the environment once, when its first profile is made.
// They are set for that moment only and put back after it, so that nothing this process starts
// later inherits our proxy or the sandbox switch.
class EngineEnvironment {
public:
    explicit EngineEnvironment(quint16 forwardingPort) { prepareEngineSwitches(forwardingPort); }
    ~EngineEnvironment() {
        for (const auto& [name, value] : saved_)
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
    }
    EngineEnvironment(const EngineEnvironment&) = delete;
    EngineEnvironment& operator=(const EngineEnvironment&) = delete;

private:
    void save(const char* name) {
        saved_.emplace_back(name,
                            qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    void prepareEngineSwitches(quint16 forwardingPort);

    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

void EngineEnvironment::prepareEngineSwitches(quint16 forwardingPort) {
    save("QTWEBENGINE_CHROMIUM_FLAGS");
    save("QTWEBENGINE_DISABLE_SANDBOX");
    save("QTWEBENGINE_REMOTE_DEBUGGING");
    QStringList flags =
        QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")).split(' ', Qt::SkipEmptyParts);
    // Developer tools stay in this process: no debugging port, whoever asked for one.
    flags.removeIf([](const QString& flag) {
        return flag.contains(QLatin1String("remote-debugging")) ||
               flag.startsWith(QLatin1String("--proxy")) ||
               flag.contains(QLatin1String("webrtc-ip-handling-policy"));
    });
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    // Every page goes through our forwarding proxy, loopback addresses too, so the route of
    // each page is decided in one place.
    flags << QStringLiteral("--proxy-server=http://127.0.0.1:%1").arg(forwardingPort)
          << QStringLiteral("--proxy-bypass-list=<-loopback>")
          // WebRTC would send UDP past any proxy: it may only use what goes through the proxy.
          << QStringLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp")
          // Beside the zygote its pages are forked from, the engine starts a second one for
          // helpers that set up a sandbox of their own (network, audio). None runs here (the
          // network and the GPU stay in this process); one that did would be started directly,
          // its sandbox the same. That second start held this process's main thread, and took the
          // cores that the first zygote's start, which the main thread waits for, needs.
          << QStringLiteral("--no-unsandboxed-zygote");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.join(' ').toLocal8Bit());
    // The engine's sandbox cannot run as root (the app's log says so when it starts this process).
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

Q_LOGGING_CATEGORY(inspectorLines, "vl.engine.inspector")

std::atomic<QtMessageHandler> previousHandler{nullptr};

// Lines Qt and the engine write as a page's developer tools come and go with its window: nothing
// anyone acts on.
bool isInspectorLine(const QString& message) {
    return message.endsWith(QLatin1String(" must be a top level window.")) ||
           message.startsWith(QLatin1String("setLifecycleState: failed to transition"));
}

void leaveOutInspectorLines(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && isInspectorLine(message) && !inspectorLines().isWarningEnabled()) return;
    if (const QtMessageHandler previous = previousHandler.load()) previous(type, context, message);
}

// The engine writes its whole configuration (GL and surface kinds, every start switch) to
// standard error when it starts, and the developer tools' lines above as they close. Quiet unless
// asked for: QT_LOGGING_RULES, read after the rules set here, brings them back
// ("qt.webenginecontext.info=true", "vl.engine.inspector.warning=true").
void quietEngineReports() {
    QLoggingCategory::setFilterRules(
        QStringLiteral("qt.webenginecontext.info=false\nvl.engine.inspector.warning=false"));
    if (!previousHandler.load()) previousHandler = qInstallMessageHandler(leaveOutInspectorLines);
}

} // namespace

namespace vl::engine {

void EngineProfiles::start() {
    quietEngineReports();
    {
        const EngineEnvironment environment(config_.forwardingPort);
        makeFirstProfile();
    }
    makeSecondProfile();
}

} // namespace vl::engine
