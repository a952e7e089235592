#pragma once

#include "Browser/BrowserEngine.h"
#include "Browser/ForwardingProxy.h"

#include <QString>

#include <functional>
#include <memory>

class QLibrary;

namespace vl {

class SettingsStore;
class ProxyPasswordStore;

// What a proxied connection does with the proxy settings as they are now: through the
// upstream proxy when host and port are usable, else refused (never directly).
RouteDecision decideRoute(BrowserRoute route, const SettingsStore& settings, const QString& password);

// Whether the engine sends its pages to the proxy it is given on its command line (our
// forwarding proxy). The engine honours that switch only while Qt uses the system's proxy
// configuration; an application-wide proxy or factory would send both routes out without
// our forwarding proxy, so no page is made then.
bool engineUsesItsCommandLineProxy();

// Starts the page engine the first time a page is needed: the forwarding proxy, then the
// engine module. Until then nothing of the engine is loaded. Main thread.
class BrowserEngineHost {
public:
    static BrowserEngineHost& shared();
    ~BrowserEngineHost();

    // Where the engine module lies; by default next to the executable.
    static void setModulePath(const QString& path);
    // Tests map made-up host names of direct connections (before the first page).
    static void setDirectHostMap(ForwardingProxy::DirectHostMap map);

    bool isStarted() const { return engine_ != nullptr; }
    // Nothing when the engine cannot start (module missing, no loopback port).
    BrowserEngine* engine();
    const ForwardingProxy* forwardingProxy() const { return proxy_.get(); }
    // Runs `ready` once the proxy password has been read for this run (at once when it has).
    void whenPasswordRead(std::function<void()> ready);
    // Run when the app quits, before the engine goes (the windows close their pages there).
    void setBeforeShutdown(std::function<void()> hook) { beforeShutdown_ = std::move(hook); }
    void shutdown();

private:
    BrowserEngineHost() = default;
    bool start();

    std::unique_ptr<ForwardingProxy> proxy_;
    std::unique_ptr<QLibrary> module_;
    std::unique_ptr<BrowserEngine> engine_;
    std::function<void()> beforeShutdown_;
    bool failed_ = false;
    bool passwordRead_ = false;
    bool passwordReading_ = false;
    std::vector<std::function<void()>> waiting_;
};

} // namespace vl
