#include "PageHost/PageHostSession.h"

#include "Browser/Engine/EnginePage.h"
#include "Browser/Engine/EngineProfiles.h"
#include "Browser/Engine/PageServer.h"
#include "Browser/Wire/PageWire.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <optional>
#include <utility>

namespace vl::pagehost {

using Kind = PageMessage::Kind;

namespace {

// The engine's settings from the app's first message; nothing when it is not that message or
// does not hold them whole.
std::optional<BrowserEngineConfig> configOf(const PageMessage& message) {
    if (message.kind != Kind::Configure || message.list.size() != 2) return std::nullopt;
    if (!(message.number >= 1 && message.number <= 65535) || std::trunc(message.number) != message.number)
        return std::nullopt;
    BrowserEngineConfig config;
    config.forwardingPort = quint16(message.number);
    config.storagePath = message.text;
    config.directToken = message.list.at(0);
    config.proxiedToken = message.list.at(1);
    if (config.directToken.isEmpty() || config.proxiedToken.isEmpty()) return std::nullopt;
    return config;
}

QStringList cookieDomainsOf(BrowserPage& page) {
    auto* enginePage = dynamic_cast<engine::EnginePage*>(&page);
    QWebEngineProfile* profile = enginePage ? enginePage->profile() : nullptr;
    return profile ? engine::EngineProfiles::cookieDomains(profile) : QStringList();
}

} // namespace

bool engineUsesItsCommandLineProxy() {
    return QNetworkProxyFactory::usesSystemConfiguration() &&
           QNetworkProxy::applicationProxy().type() == QNetworkProxy::NoProxy;
}

PageHostSession::PageHostSession(int socketDescriptor) : wire_(new PageWire(socketDescriptor, this)) {
    wire_->onMessage = [this](const PageMessage& message) { configure(message); };
    wire_->onClosed = [this] { end(failure_); };
    if (!wire_->isOpen()) end(1);
}

PageHostSession::~PageHostSession() {
    // The pages first (the server drops them), then the profiles they were on.
    server_.reset();
    engine_.reset();
}

void PageHostSession::quit() {
    // Once ending, the connection may be gone with the server.
    if (!ending_) wire_->close();
}

void PageHostSession::configure(const PageMessage& message) {
    const auto config = configOf(message);
    if (!config) {
        failure_ = 1;
        wire_->close();
        return;
    }
    if (!engineUsesItsCommandLineProxy()) {
        PageMessage failed;
        failed.kind = Kind::EngineFailed;
        failed.text = QStringLiteral("an application-wide proxy is set in the page engine's process; its "
                                     "pages would bypass their routes");
        wire_->send(failed);
        wire_->flush();
        failure_ = 1;
        wire_->close();
        return;
    }
    engine_ = std::make_unique<engine::EngineProfiles>(*config);
    engine_->start();
    // The server takes the connection over; the app's next messages go to it.
    server_ =
        std::make_unique<PageServer>(*engine_, wire_, engine_->engineUserAgent(), cookieDomainsOf, &windows_);
    windows_.send = [server = server_.get()](quint32 page, PageMessage event) {
        server->sendPageEvent(page, std::move(event));
    };
    server_->onAppGone = [this] { end(0); };
}

void PageHostSession::end(int code) {
    if (std::exchange(ending_, true)) return;
    // Not from inside the connection's own callback: the server and its connection go on a later turn.
    QTimer::singleShot(0, this, [this, code] { finish(code); });
}

void PageHostSession::finish(int code) {
    // Nor from inside a page's modal dialog (its event loop runs inside the main one, in a call
    // of the page's): the pages were told to close theirs, and the calls return soon.
    if (QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(50, this, [this, code] { finish(code); });
        return;
    }
    server_.reset();
    engine_.reset();
    if (onEnded) onEnded(code);
}

} // namespace vl::pagehost
