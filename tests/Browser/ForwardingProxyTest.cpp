// The forwarding proxy between the page engine and the web: routes by token, direct and
// proxied side by side, through an HTTP proxy with Basic authentication (plain requests in
// absolute form) and through SOCKS5 with user name and password; fails closed; refuses
// strangers; carries one request per connection, so each request is routed.
#include "Browser/ForwardingProxy.h"
#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Browser/BrowserEngineHost.h"
#include "Browser/ProxySettings.h"
#include "TestProxies.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QTemporaryDir>

using namespace vl;

namespace {

struct Response {
    QByteArray head;
    QByteArray body;
    int status() const { return head.split(' ').value(1).toInt(); }
};

QByteArray authorization(const QString& token) {
    return "Proxy-Authorization: Basic " + (token + ':' + token).toUtf8().toBase64() + "\r\n";
}

QByteArray readAll(QTcpSocket& socket) {
    QByteArray data;
    test::waitUntil(
        [&] {
            data += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    return data + socket.readAll();
}

Response split(const QByteArray& data) {
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) return {data, {}};
    return {data.left(end), data.mid(end + 4)};
}

// A plain request sent to the forwarding proxy, as the engine sends it for http addresses.
Response fetch(quint16 proxyPort, const QByteArray& authorizationLine, const QString& url) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, proxyPort);
    if (!test::waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; })) return {};
    const QUrl parsed(url);
    socket.write("GET " + url.toLatin1() + " HTTP/1.1\r\nHost: " + parsed.host().toLatin1() + ':' +
                 QByteArray::number(parsed.port()) + "\r\n" + authorizationLine +
                 "Proxy-Connection: keep-alive\r\n\r\n");
    return split(readAll(socket));
}

// A tunnel through the forwarding proxy (as for https), then a request inside it.
Response tunnelFetch(quint16 proxyPort, const QByteArray& authorizationLine, const QString& host,
                     quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, proxyPort);
    if (!test::waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; })) return {};
    const QByteArray target = host.toLatin1() + ':' + QByteArray::number(port);
    socket.write("CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n" + authorizationLine + "\r\n");
    QByteArray reply;
    if (!test::waitUntil(
            [&] {
                reply += socket.readAll();
                return reply.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
            },
            5000))
        return {};
    if (!reply.startsWith("HTTP/1.1 200")) return split(reply);
    socket.write("GET /tunnelled HTTP/1.1\r\nHost: " + target + "\r\nConnection: close\r\n\r\n");
    return split(readAll(socket));
}

class ForwardingProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        settings_ = std::make_unique<SettingsStore>(dir_.filePath("defaults.json"));
    }

    void useProxy(ProxySettings::Type type, quint16 port, const QString& user) {
        ProxySettings proxy;
        proxy.type = type;
        proxy.host = QStringLiteral(" 127.0.0.1 ");
        proxy.port = QString::number(port);
        proxy.user = user;
        proxy.write(*settings_);
    }

    std::unique_ptr<ForwardingProxy> startForwarder() {
        auto forwarder = std::make_unique<ForwardingProxy>(
            [this](BrowserRoute route) { return decideRoute(route, *settings_, password_); });
        EXPECT_TRUE(forwarder->start());
        return forwarder;
    }

    QTemporaryDir dir_;
    std::unique_ptr<SettingsStore> settings_;
    QString password_ = QStringLiteral("s3cret:pass");
    test::PageServer pages_;
};

// A web server that keeps every connection open and answers each request on it, naming the
// request's path; it records the paths it was asked for.
class KeepAliveServer final : public test::LoopbackServer {
public:
    QList<QByteArray> paths;

private:
    void onData(QTcpSocket* socket) override {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
            const QByteArray path = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
            buffer.remove(0, end + 4);
            paths << path;
            const QByteArray body = "answered " + path;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: keep-alive\r\n\r\n" + body);
        }
    }
};

} // namespace

TEST_F(ForwardingProxyTest, AKeptAliveClientConnectionCarriesOneRequestSoTheNextIsRoutedAnew) {
    KeepAliveServer first, second;
    ForwardingProxy forwarder(
        [](BrowserRoute) {
            return RouteDecision{RouteDecision::Kind::direct, {}};
        },
        [](const QString& host) { return host.endsWith(".test") ? QStringLiteral("127.0.0.1") : host; });
    ASSERT_TRUE(forwarder.start());
    const auto token = authorization(forwarder.token(BrowserRoute::direct));

    // Two requests for two sites, one after the other on one connection, as a client that
    // keeps its connection to the proxy alive sends them.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, forwarder.port());
    ASSERT_TRUE(test::waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    auto request = [&](const QByteArray& host, quint16 port, const QByteArray& path) {
        const QByteArray authority = host + ':' + QByteArray::number(port);
        return "GET http://" + authority + path + " HTTP/1.1\r\nHost: " + authority + "\r\n" + token +
               "Proxy-Connection: keep-alive\r\n\r\n";
    };
    socket.write(request("first.test", first.port(), "/one") + request("second.test", second.port(), "/two"));
    const Response response = split(readAll(socket));

    // The first site answered the first request; the response tells the client that the
    // connection ends with it, and the second request never reached the first site.
    EXPECT_EQ(response.status(), 200);
    EXPECT_EQ(response.body, "answered /one");
    EXPECT_TRUE(response.head.contains("Connection: close")) << response.head.toStdString();
    EXPECT_FALSE(response.head.contains("keep-alive")) << response.head.toStdString();
    EXPECT_EQ(first.paths, (QList<QByteArray>{"/one"}));
    EXPECT_TRUE(second.paths.isEmpty());
}

TEST_F(ForwardingProxyTest, ProxiedAndDirectSideBySideThroughHttpProxyWithBasicAuth) {
    test::TestHttpProxy upstream(QStringLiteral("alice"), password_);
    useProxy(ProxySettings::Type::http, upstream.port(), QStringLiteral("alice"));
    auto forwarder = startForwarder();
    const auto direct = authorization(forwarder->token(BrowserRoute::direct));
    const auto proxied = authorization(forwarder->token(BrowserRoute::proxied));
    const QString port = QString::number(pages_.port());

    const Response viaProxy = fetch(forwarder->port(), proxied, "http://proxied.test:" + port + "/proxied");
    const Response straight = fetch(forwarder->port(), direct, "http://127.0.0.1:" + port + "/direct");
    const Response tunnelled =
        tunnelFetch(forwarder->port(), proxied, QStringLiteral("secure.test"), pages_.port());
    EXPECT_EQ(viaProxy.status(), 200);
    EXPECT_TRUE(viaProxy.body.contains("<title>proxied</title>"));
    EXPECT_EQ(straight.status(), 200);
    EXPECT_TRUE(straight.body.contains("<title>direct</title>"));
    EXPECT_TRUE(tunnelled.body.contains("<title>tunnelled</title>")) << tunnelled.head.toStdString();
    // The proxy saw only the proxied names; the direct request never went near it. The plain
    // one reached it in absolute form with the credentials, not as a tunnel to port 80.
    EXPECT_EQ(upstream.hostsSeen(), (QStringList{"proxied.test", "secure.test"}));
    EXPECT_EQ(upstream.refusedLogins(), 0);
    EXPECT_EQ(upstream.plainRequests(), 1);
    // The web server got origin-form requests without our proxy headers.
    EXPECT_TRUE(pages_.hosts().contains("proxied.test:" + port));
}

TEST_F(ForwardingProxyTest, ProxiedAndDirectSideBySideThroughSocks5WithAuth) {
    test::TestSocksProxy upstream(QStringLiteral("bob"), password_);
    useProxy(ProxySettings::Type::socks5, upstream.port(), QStringLiteral("bob"));
    auto forwarder = startForwarder();
    const auto direct = authorization(forwarder->token(BrowserRoute::direct));
    const auto proxied = authorization(forwarder->token(BrowserRoute::proxied));
    const QString port = QString::number(pages_.port());

    const Response viaProxy = fetch(forwarder->port(), proxied, "http://socks.test:" + port + "/proxied");
    const Response straight = fetch(forwarder->port(), direct, "http://127.0.0.1:" + port + "/direct");
    const Response tunnelled =
        tunnelFetch(forwarder->port(), proxied, QStringLiteral("secure.test"), pages_.port());
    EXPECT_TRUE(viaProxy.body.contains("<title>proxied</title>")) << viaProxy.head.toStdString();
    EXPECT_TRUE(straight.body.contains("<title>direct</title>"));
    EXPECT_TRUE(tunnelled.body.contains("<title>tunnelled</title>"));
    // Names reach the SOCKS proxy unresolved.
    EXPECT_EQ(upstream.hostsSeen(), (QStringList{"socks.test", "secure.test"}));
}

TEST_F(ForwardingProxyTest, WrongUpstreamPasswordFailsWithoutReachingTheSite) {
    test::TestHttpProxy httpUpstream(QStringLiteral("alice"), QStringLiteral("other"));
    test::TestSocksProxy socksUpstream(QStringLiteral("alice"), QStringLiteral("other"));
    auto forwarder = startForwarder();
    const auto proxied = authorization(forwarder->token(BrowserRoute::proxied));
    for (auto [type, port] : {std::pair{ProxySettings::Type::http, httpUpstream.port()},
                              std::pair{ProxySettings::Type::socks5, socksUpstream.port()}}) {
        useProxy(type, port, QStringLiteral("alice"));
        const Response response =
            fetch(forwarder->port(), proxied, "http://refused.test:" + QString::number(pages_.port()) + "/x");
        EXPECT_EQ(response.status(), 502);
        // The page says the proxy refused the login, not just "HTTP ERROR 502".
        EXPECT_TRUE(
            QString::fromUtf8(response.body).contains(localized("vantaloop.browser.proxy.login_refused")))
            << response.head.toStdString();
    }
    EXPECT_EQ(httpUpstream.refusedLogins(), 1);
    EXPECT_EQ(socksUpstream.refusedLogins(), 1);
    EXPECT_EQ(pages_.requests(), 0);
}

// The engine shows nothing of the answer to a tunnel, so the page asks whether the proxy refused
// the login for its address: so until a tunnel to that host and port gets through or fails for
// another reason; a plain request's refusal is its own page, and the direct route never asks.
TEST_F(ForwardingProxyTest, ATunnelRefusedForItsLoginIsKnownByItsAddressUntilTheNextTry) {
    test::TestHttpProxy refusing(QStringLiteral("alice"), QStringLiteral("other"));
    test::TestSocksProxy refusingSocks(QStringLiteral("alice"), QStringLiteral("other"));
    test::TestHttpProxy accepting(QStringLiteral("alice"), password_);
    auto forwarder = startForwarder();
    const auto proxied = authorization(forwarder->token(BrowserRoute::proxied));
    const auto direct = authorization(forwarder->token(BrowserRoute::direct));
    const quint16 port = pages_.port();
    const QString address = "https://Secure.test:" + QString::number(port) + "/page";
    auto refused = [&](const QString& url) { return forwarder->refusedLoginFor(QUrl(url)); };

    useProxy(ProxySettings::Type::http, refusing.port(), QStringLiteral("alice"));
    EXPECT_EQ(tunnelFetch(forwarder->port(), proxied, QStringLiteral("secure.test"), port).status(), 502);
    EXPECT_TRUE(refused(address));
    EXPECT_FALSE(refused("https://other.test:" + QString::number(port) + "/"));
    EXPECT_FALSE(refused("https://secure.test/")); // port 443
    const QString plain = "http://plain.test:" + QString::number(port) + "/x";
    EXPECT_EQ(fetch(forwarder->port(), proxied, plain).body, loginRefusedPage());
    EXPECT_FALSE(refused(plain));
    // A direct tunnel to the same place changes nothing of the proxied route's.
    tunnelFetch(forwarder->port(), direct, QStringLiteral("secure.test"), port);
    EXPECT_TRUE(refused(address));

    // Failing for another reason (settings that cannot be used), the tunnel was not refused.
    settings_->setValue(ProxySettings::portKey, QStringLiteral("0"));
    EXPECT_EQ(tunnelFetch(forwarder->port(), proxied, QStringLiteral("secure.test"), port).status(), 502);
    EXPECT_FALSE(refused(address));

    useProxy(ProxySettings::Type::socks5, refusingSocks.port(), QStringLiteral("alice"));
    EXPECT_EQ(tunnelFetch(forwarder->port(), proxied, QStringLiteral("secure.test"), port).status(), 502);
    EXPECT_TRUE(refused(address));

    // The login fixed: the tunnel gets through, and the refusal is past.
    useProxy(ProxySettings::Type::http, accepting.port(), QStringLiteral("alice"));
    EXPECT_TRUE(tunnelFetch(forwarder->port(), proxied, QStringLiteral("secure.test"), port)
                    .body.contains("<title>tunnelled</title>"));
    EXPECT_FALSE(refused(address));
}

TEST_F(ForwardingProxyTest, ProxiedRouteFailsClosedWhenTheSettingsCannotBeUsed) {
    test::TestHttpProxy upstream(QStringLiteral("alice"), password_);
    auto forwarder = startForwarder();
    const auto proxied = authorization(forwarder->token(BrowserRoute::proxied));
    const auto direct = authorization(forwarder->token(BrowserRoute::direct));
    const QString page = "http://127.0.0.1:" + QString::number(pages_.port()) + "/page";
    struct Case {
        const char* host;
        const char* port;
    };
    for (const Case c : {Case{"127.0.0.1", "70000"}, Case{"127.0.0.1", "0"}, Case{"127.0.0.1", "80a"},
                         Case{"127.0.0.1", ""}, Case{"  ", "8080"}, Case{"127.0.0.1", "-1"}}) {
        settings_->setValue(ProxySettings::typeKey, qint64(1));
        settings_->setValue(ProxySettings::hostKey, QString::fromLatin1(c.host));
        settings_->setValue(ProxySettings::portKey, QString::fromLatin1(c.port));
        EXPECT_EQ(fetch(forwarder->port(), proxied, page).status(), 502) << c.host << " / " << c.port;
    }
    // Nothing went out directly on the proxied route; the direct route still works.
    EXPECT_EQ(pages_.requests(), 0);
    EXPECT_EQ(fetch(forwarder->port(), direct, page).status(), 200);
    EXPECT_TRUE(upstream.hostsSeen().isEmpty());
}

TEST_F(ForwardingProxyTest, RefusesConnectionsWithoutACurrentToken) {
    auto forwarder = startForwarder();
    auto other = startForwarder(); // another run's tokens
    const QString page = "http://127.0.0.1:" + QString::number(pages_.port()) + "/page";
    EXPECT_NE(forwarder->token(BrowserRoute::direct), forwarder->token(BrowserRoute::proxied));
    EXPECT_EQ(forwarder->token(BrowserRoute::direct).size(), 64);

    for (const QByteArray& line : {QByteArray(), authorization(QStringLiteral("stranger")),
                                   authorization(other->token(BrowserRoute::direct)),
                                   QByteArray("Proxy-Authorization: Bearer x\r\n")}) {
        const Response response = fetch(forwarder->port(), line, page);
        EXPECT_EQ(response.status(), 407) << line.toStdString();
        EXPECT_TRUE(response.head.contains("Proxy-Authenticate: Basic")) << response.head.toStdString();
        EXPECT_EQ(tunnelFetch(forwarder->port(), line, QStringLiteral("127.0.0.1"), pages_.port()).status(),
                  407);
    }
    EXPECT_EQ(pages_.requests(), 0);
}

// The engine takes its proxy (our forwarding proxy) from its command line only while Qt uses
// the system's proxy configuration. This holds in the app as Qt starts it; an application-wide
// proxy would send both routes out without our forwarding proxy, so no page is made then,
// and no code of the app sets one.
TEST(BrowserEngineProxy, PagesAreMadeOnlyWhileTheEngineFollowsItsCommandLineProxy) {
    EXPECT_TRUE(QNetworkProxyFactory::usesSystemConfiguration());
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    EXPECT_TRUE(engineUsesItsCommandLineProxy());

    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "proxy.test", 3128));
    EXPECT_FALSE(engineUsesItsCommandLineProxy());
    EXPECT_EQ(BrowserEngineHost::shared().engine(), nullptr);
    // Nor does the engine start: a window asking for it is answered at once, without one.
    bool answered = false;
    QObject window;
    BrowserEngineHost::shared().whenStarted(&window, [&] { answered = true; });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(BrowserEngineHost::shared().isStarted());
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    EXPECT_FALSE(engineUsesItsCommandLineProxy());
    EXPECT_EQ(BrowserEngineHost::shared().engine(), nullptr);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    EXPECT_TRUE(engineUsesItsCommandLineProxy());

    QDirIterator sources(QStringLiteral(VL_TEST_SOURCE_ROOT "/Vantaloop"), {"*.cpp", "*.h"}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        QFile file(sources.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        for (const char* call :
             {"setApplicationProxy", "setUseSystemConfiguration", "setApplicationProxyFactory"})
            EXPECT_FALSE(text.contains(call)) << file.fileName().toStdString() << " calls " << call;
    }
}

// The engine's process is started on a later turn of the event loop, not when every window
// that asked is gone by then; the next window's call starts it. A start that failed (here: no
// engine program) answers every window, later ones at once.
TEST(BrowserEngineHost, AStartNobodyWaitsForStopsAndAFailedOneAnswersEveryWindow) {
    QTemporaryDir dir;
    BrowserEngineHost::setHostPath(dir.filePath("missing-page-host"));
    auto& host = BrowserEngineHost::shared();
    bool gone = false;
    auto closed = std::make_unique<QObject>();
    host.whenStarted(closed.get(), [&] { gone = true; });
    closed.reset();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(gone);

    int answers = 0;
    QObject window;
    host.whenStarted(&window, [&] { ++answers; });
    EXPECT_EQ(answers, 0); // not before a later turn: the start had not failed yet
    EXPECT_TRUE(test::waitUntil([&] { return answers == 1; }));
    EXPECT_FALSE(gone);
    EXPECT_FALSE(host.isStarted());
    EXPECT_EQ(host.engine(), nullptr);
    host.whenStarted(&window, [&] { ++answers; });
    EXPECT_EQ(answers, 2);
}
