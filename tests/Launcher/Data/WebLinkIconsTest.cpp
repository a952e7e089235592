/*
 * Tests how icons for web links are found and fetched, against small HTTP servers run by the test
 * itself. Some tests hand HTML straight to the tag scanner; the others script a server's answers
 * by target, run the blocking fetch on a pool thread and tell from the size of the returned
 * picture which source it came from. The servers also record what was asked, which shows when an
 * address was left alone. Later tests put scripted name lookups in options.resolve. Options must
 * be set before the fixture's fetch() is called, as the worker gets a copy.
 */
#include "Launcher/Data/FaviconFetcher.h"
#include "Launcher/Data/IconTagScanner.h"

#include "Base/SettingsStore.h"
#include "Updater/TestCertificate.h"
#include "WebServers.h"
#include "support/LocalHttpServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QHash>
#include <QHostAddress>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

using namespace vl;
using vl::test::waitUntil;

namespace {

// The size serves as the picture's mark: tests give competing sources different sizes and so can
// read back which one won.
QByteArray png(QSize size, QColor colour = Qt::red) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// No answer and bytes that don't decode both give a null image, whose size is 0x0, so callers can
// compare sizes without testing for a value first.
QImage imageOf(const std::optional<QByteArray>& bytes) {
    return bytes ? QImage::fromData(*bytes) : QImage();
}

class WebLinkIcons : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the process-wide settings at a file in this test's own directory, so proxy values
        // written by one test don't reach another. TearDown() lets go of the file before the
        // directory is removed, since members are destroyed after it.
        SettingsStore::useFile(dir.filePath("defaults.json"));
        options.pageTimeoutMs = options.iconTimeoutMs = options.serviceTimeoutMs = 2000;
        options.userAgent = "Vantaloop/test (X11; Linux x86_64)";
    }
    void TearDown() override { SettingsStore::useFile({}); }

    // Runs the blocking fetch on a worker while this thread serves the test servers.
    std::optional<QByteArray> fetch(const QString& url, std::optional<QNetworkProxy> proxy = std::nullopt) {
        // Flag and result are shared with the worker because it may still be running when the wait
        // below gives up; then they outlive this call.
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto result = std::make_shared<std::optional<QByteArray>>();
        // The options are copied by name: a plain [=] would reach the member through `this`, and
        // the worker would read it while the test may change it.
        QThreadPool::globalInstance()->start([=, options = options] {
            *result = FaviconFetcher::fetch(url, proxy, options);
            done->store(true);
        });
        EXPECT_TRUE(waitUntil([&] { return done->load(); }, 15000));
        return *result;
    }

    // The test server doubles as the proxy. A proxied request names its full address as the
    // target, which is how the tests see where it was meant to go; answers scripted by path still
    // serve it.
    QNetworkProxy httpProxy() const {
        return QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", server.port());
    }

    QTemporaryDir dir;
    LocalHttpServer server;
    FaviconFetcher::Options options;
};

} // namespace

TEST(IconTagScanner, PrecedenceQuotingAndResolution) {
    const QUrl page("https://site.test/blog/post.html");
    struct Case {
        const char* html;
        const char* expected; // empty: none
    };
    // Relative addresses resolve against the page: t.png on /blog/post.html becomes /blog/t.png,
    // and a href starting with two slashes takes the page's https. An apple-touch-icon wins over
    // an earlier plain icon; between two plain icons the first wins. The rel "alternate icon",
    // unquoted attributes and a quote that never closes give no icon, while a tag cut off after
    // its closing quote still counts.
    const Case cases[] = {
        {R"(<link rel="icon" href="/favicon.png">)", "https://site.test/favicon.png"},
        {R"(<link rel="icon" href="i.png"><LINK REL='APPLE-TOUCH-ICON' HREF='t.png'>)",
         "https://site.test/blog/t.png"},
        {R"(<link href="//cdn.test/a.ico" rel="shortcut icon">)", "https://cdn.test/a.ico"},
        {R"(<link rel="icon" href="first.png"><link rel="icon" href="second.png">)",
         "https://site.test/blog/first.png"},
        {R"(<link rel="alternate icon" href="x.png"><link rel=icon href=y.png>)", ""},
        {R"(<link rel="apple-touch-icon-precomposed" href="p.png">)", "https://site.test/blog/p.png"},
        {R"(<linked rel="icon" href="no.png">)", ""},
        {R"(<link rel="icon" href="open.png")", "https://site.test/blog/open.png"}, // unclosed at the end
        {R"(<link rel="icon" href="unterminated.png)", ""},
    };
    for (const Case& c : cases) {
        const auto found = extractIconURL(c.html, page);
        EXPECT_EQ(found ? found->toString() : QString(), QString(c.expected)) << c.html;
    }
}

// Each repeat is 30 bytes and never closes its tag, 6 MB in all. A scanner that ran from every tag
// to the end of the page would go over about 600 billion bytes, and the test would seem to hang;
// no time is asserted.
TEST(IconTagScanner, AHugePageWithoutTagsIsScannedInLinearTime) {
    QByteArray page = "<html>";
    for (int i = 0; i < 200000; ++i)
        page += "<link rel=\"stylesheet\" href=\"x";
    EXPECT_EQ(extractIconURL(page, QUrl("https://site.test/")), std::nullopt);
}

TEST_F(WebLinkIcons, PageTagIconIsFetchedAndStoredAsSmallPng) {
    server.answer("/", {200, R"(<html><head><link rel="icon" href="/big.png"></head></html>)"});
    server.answer("/big.png", {200, png({512, 300})});
    const QImage icon = imageOf(fetch(server.url("/")));
    ASSERT_FALSE(icon.isNull());
    // The longer side is brought down to 256 and the other keeps its ratio: 512x300 is halved to
    // 256x150.
    EXPECT_EQ(icon.size(), QSize(256, 150));
}

TEST_F(WebLinkIcons, DataIconsAreDecodedWithoutARequest) {
    server.answer("/",
                  {200, "<link rel=\"icon\" href=\"data:image/png;base64," + png({8, 8}).toBase64() + "\">"});
    EXPECT_EQ(imageOf(fetch(server.url("/"))).size(), QSize(8, 8));
    EXPECT_EQ(server.targets(), QStringList{"/"});
}

TEST_F(WebLinkIcons, FailuresFallBackToTheSiteFavicon) {
    struct Case {
        const char* name;
        LocalHttpServer::Answer page;
        LocalHttpServer::Answer icon;
    };
    // In the two error rows and the oversized one the tag and the 4x4 picture behind it are both
    // good, so a 4x4 result would mean that a page meant to be dropped was read after all. The
    // oversized page puts 2 << 20, or 2,097,152, bytes before its tag.
    const Case cases[] = {
        {"page 404", {404, R"(<link rel="icon" href="/i.png">)"}, {200, png({4, 4})}},
        {"page 500", {500, R"(<link rel="icon" href="/i.png">)"}, {200, png({4, 4})}},
        {"icon not an image", {200, R"(<link rel="icon" href="/i.png">)"}, {200, "<html>nope</html>"}},
        {"icon redirects to a file",
         {200, R"(<link rel="icon" href="/i.png">)"},
         {302, "", false, "Location: file:///etc/passwd\r\n"}},
        {"page too large",
         {200, QByteArray(2 << 20, 'a') + R"(<link rel="icon" href="/i.png">)"},
         {200, png({4, 4})}},
    };
    for (const Case& c : cases) {
        server.answer("/", c.page);
        server.answer("/i.png", c.icon);
        server.answer("/favicon.ico", {200, png({16, 16}, Qt::green)});
        const QImage icon = imageOf(fetch(server.url("/")));
        EXPECT_EQ(icon.size(), QSize(16, 16)) << c.name;
    }
    server.answer("/favicon.ico", {200, "not an image"});
    server.answer("/", {404, ""});
    EXPECT_EQ(fetch(server.url("/")), std::nullopt);
}

// A fetch waiting on a page that never answers ends as soon as the running fetches are cancelled
// (its own limits are far longer than the test's wait), with no icon and no further request; a
// fetch started afterwards goes on as usual.
TEST_F(WebLinkIcons, ACancelEndsTheFetchesUnderWayAndNotLaterOnes) {
    // Ten minutes against waits of 15 seconds: nothing but the cancel can end the fetch in time.
    options.pageTimeoutMs = options.iconTimeoutMs = options.serviceTimeoutMs = 600000;
    server.answer("/", {200, {}, true});
    server.answer("/favicon.ico", {200, {}, true});
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Starts with a value, so an empty result at the end must have been put there by the worker.
    auto result = std::make_shared<std::optional<QByteArray>>(QByteArray("unset"));
    QThreadPool::globalInstance()->start([=, url = server.url("/"), options = options] {
        *result = FaviconFetcher::fetch(url, std::nullopt, options);
        done->store(true);
    });
    // The cancel reaches fetches already under way, so it has to wait until the page's request has
    // arrived.
    ASSERT_TRUE(waitUntil([&] { return server.requests("/") == 1; }, 15000)) << "the page was not asked";
    FaviconFetcher::cancelRunning();
    ASSERT_TRUE(waitUntil([&] { return done->load(); }, 15000)) << "the fetch still waits for the page";
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_EQ(server.requests("/favicon.ico"), 0) << "a cancelled fetch went on to the site's favicon";

    options.pageTimeoutMs = options.iconTimeoutMs = options.serviceTimeoutMs = 2000;
    server.answer("/", {200, R"(<link rel="icon" href="/i.png">)"});
    server.answer("/i.png", {200, png({8, 8})});
    EXPECT_EQ(imageOf(fetch(server.url("/"))).size(), QSize(8, 8));
}

TEST_F(WebLinkIcons, RedirectsBetweenWebAddressesAreFollowed) {
    server.answer("/", {301, "", false, "Location: /home\r\n"});
    server.answer("/home", {200, R"(<link rel="icon" href="/i.png">)"});
    server.answer("/i.png", {200, png({12, 12})});
    EXPECT_EQ(imageOf(fetch(server.url("/"))).size(), QSize(12, 12));
}

TEST_F(WebLinkIcons, TheServiceIsAskedOnlyWhenConfigured) {
    server.answer("/", {404, ""});
    // The scripted target spells out the query the fetcher must build, host and size included; any
    // other wording would miss this answer and yield no 20x20 picture.
    server.answer("/s2/favicons?domain=127.0.0.1&sz=128", {200, png({20, 20})});
    // The test server plays the service too. With it set, the service takes the place of the
    // site's own favicon, as the last check shows.
    options.serviceBase = server.url("");
    EXPECT_EQ(imageOf(fetch(server.url("/"))).size(), QSize(20, 20));
    EXPECT_FALSE(server.targets().contains("/favicon.ico"));
}

TEST_F(WebLinkIcons, NonWebAddressesAreNeverFetched) {
    for (const char* url : {"file:///etc/passwd", "ftp://x.test/", "no host", ""})
        EXPECT_EQ(fetch(url), std::nullopt) << url;
    EXPECT_TRUE(server.targets().isEmpty());
}

TEST_F(WebLinkIcons, ProxiedLinksGoThroughTheHttpProxyByName) {
    server.answer("/", {200, R"(<link rel="icon" href="/i.png">)"});
    server.answer("/i.png", {200, png({10, 10})});
    // The .test ending is reserved and a local lookup of page.test would fail, so the name has to
    // travel to the proxy inside the request target.
    EXPECT_EQ(imageOf(fetch("http://page.test/", httpProxy())).size(), QSize(10, 10));
    EXPECT_EQ(server.targets(), (QStringList{"http://page.test/", "http://page.test/i.png"}));
}

TEST_F(WebLinkIcons, ProxiedLinksGoThroughSocks5ByName) {
    server.answer("/", {200, R"(<link rel="icon" href="/i.png">)"});
    server.answer("/i.png", {200, png({10, 10})});
    TestSocksProxy socks(server.port());
    const QNetworkProxy proxy(QNetworkProxy::Socks5Proxy, "127.0.0.1", socks.port());
    EXPECT_EQ(imageOf(fetch("http://page.test/", proxy)).size(), QSize(10, 10));
    EXPECT_TRUE(socks.hosts().contains("page.test"));
}

TEST_F(WebLinkIcons, AnUnusableProxySettingSkipsTheFetch) {
    auto& settings = SettingsStore::shared();
    settings.setValue("launcherProxyHost", "127.0.0.1");
    settings.setValue("launcherProxyPort", "not a number");
    EXPECT_EQ(FaviconFetcher::configuredProxy(), std::nullopt);
    // Called on this thread, as no request is expected. An unusable proxy must end in no icon;
    // going direct instead would show up in the server's targets.
    EXPECT_EQ(FaviconFetcher::fetch(server.url("/"), true), std::nullopt);
    settings.setValue("launcherProxyPort", "0");
    EXPECT_EQ(FaviconFetcher::fetch(server.url("/"), true), std::nullopt);
    EXPECT_TRUE(server.targets().isEmpty());

    settings.setValue("launcherProxyPort", QString::number(server.port()));
    settings.setValue("launcherProxyType", 1);
    const auto proxy = FaviconFetcher::configuredProxy();
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->type(), QNetworkProxy::HttpProxy);
    settings.setValue("launcherProxyType", 0);
    EXPECT_EQ(FaviconFetcher::configuredProxy()->type(), QNetworkProxy::Socks5Proxy);
    EXPECT_TRUE(proxy->user().isEmpty());

    // A proxy with a login: the icon goes with the same user name and password as the pages.
    settings.setValue("launcherProxyUser", "alice");
    const auto withLogin = FaviconFetcher::configuredProxy("secret");
    ASSERT_TRUE(withLogin);
    EXPECT_EQ(withLogin->user(), "alice");
    EXPECT_EQ(withLogin->password(), "secret");
}

// The link is on a site (page.test, through the test proxy); its page or a redirect names an
// address on this machine or the local network: that address is never asked, and the icon comes
// from the site's own favicon. An address on the internet is fetched as before.
TEST_F(WebLinkIcons, APageCannotPointTheFetchAtAnotherHostsLocalAddress) {
    struct Case {
        QString iconHref;
        QString redirectTo; // the icon's answer redirects there when set
        bool fetched;
    };
    // This machine's own server, which the page names by address.
    const QString port = QString::number(server.port());
    server.answer("/i.png", {200, png({10, 10})});
    // Covers loopback, private and link-local addresses in IPv4 and IPv6, and an IPv4 address in
    // its IPv6 mapped form. The 172.20 row counts because that private block runs from 172.16 to
    // 172.31. The two cdn.test rows guard the other way: refusing every foreign host would fail
    // them.
    const Case cases[] = {
        {"http://127.0.0.1:" + port + "/i.png", {}, false},
        {"http://localhost:" + port + "/i.png", {}, false},
        {"http://[::1]/i.png", {}, false},
        {"http://192.168.1.1/i.png", {}, false},
        {"http://10.0.0.138/i.png", {}, false},
        {"http://172.20.1.1/i.png", {}, false},
        {"http://169.254.169.254/i.png", {}, false},
        {"http://[fe80::1]/i.png", {}, false},
        {"http://[::ffff:192.168.0.1]/i.png", {}, false},
        {"/r.png", "http://192.168.0.1/i.png", false},
        {"http://cdn.test/i.png", {}, true},
        {"/r.png", "http://cdn.test/i.png", true},
    };
    for (const Case& c : cases) {
        // A fresh server per row starts with an empty request list. It is also the proxy, so a
        // request for a private address would arrive here and be recorded.
        LocalHttpServer site;
        site.answer("/", {200, "<link rel=\"icon\" href=\"" + c.iconHref.toUtf8() + "\">"});
        site.answer("/i.png", {200, png({10, 10})});
        if (!c.redirectTo.isEmpty())
            site.answer("/r.png", {302, "", false, "Location: " + c.redirectTo.toUtf8() + "\r\n"});
        site.answer("/favicon.ico", {200, png({16, 16}, Qt::green)});
        const QNetworkProxy proxy(QNetworkProxy::HttpProxy, "127.0.0.1", site.port());
        const QImage icon = imageOf(fetch("http://page.test/", proxy));
        EXPECT_EQ(icon.size(), c.fetched ? QSize(10, 10) : QSize(16, 16)) << c.iconHref.toStdString();
        const QStringList targets = site.targets() + server.targets();
        // Looks at the end of the target because proxied ones are full addresses. The redirecting
        // /r.png may be asked and doesn't count.
        const bool asked = std::any_of(targets.begin(), targets.end(),
                                       [](const QString& t) { return t.endsWith("/i.png"); });
        EXPECT_EQ(asked, c.fetched) << c.iconHref.toStdString() << ": " << targets.join(' ').toStdString();
    }
}

// An https page or icon that redirects to plain http is not followed.
TEST_F(WebLinkIcons, RedirectsFromHttpsDownToHttpAreRefused) {
    const test::TestCertificate certificate;
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    // The default configuration is shared by the whole process: the fetcher picks up trust in the
    // test certificate from it, and later tests need the old one back.
    QSslConfiguration::setDefaultConfiguration(certificate.client());
    LocalHttpServer secure(certificate.server());
    const QByteArray plain = server.base().toUtf8();
    server.answer("/home", {200, R"(<link rel="icon" href="/i.png">)"});
    server.answer("/i.png", {200, png({10, 10})});

    // Page and favicon both lead down to http, so nothing is left to use.
    secure.answer("/", {302, "", false, "Location: " + plain + "/home\r\n"});
    secure.answer("/favicon.ico", {302, "", false, "Location: " + plain + "/i.png\r\n"});
    EXPECT_EQ(fetch(secure.url("/")), std::nullopt);

    secure.answer("/", {200, R"(<link rel="icon" href="/icon.png">)"});
    secure.answer("/icon.png", {302, "", false, "Location: " + plain + "/i.png\r\n"});
    secure.answer("/favicon.ico", {200, png({16, 16}, Qt::green)});
    EXPECT_EQ(imageOf(fetch(secure.url("/"))).size(), QSize(16, 16));
    EXPECT_TRUE(server.targets().isEmpty()) << server.targets().join(' ').toStdString();
    QSslConfiguration::setDefaultConfiguration(before);
}

namespace {

// Answers made-up names from a table, one answer per lookup in turn (the last one repeats),
// and counts the lookups per name.
struct ScriptedResolver {
    QHash<QString, QList<QList<QHostAddress>>> answers;
    QHash<QString, int> lookups;
    std::mutex mutex;

    std::function<QList<QHostAddress>(const QString&)> function() {
        // The function keeps `this`, so the resolver must outlive each fetch that uses it.
        return [this](const QString& host) {
            std::lock_guard lock(mutex);
            const QList<QList<QHostAddress>> script = answers.value(host);
            // Counts from 0 and stays on the last entry: with two answers the lookups get entries
            // 0, 1, 1 and so on. A name with no script gives an empty list but is still counted.
            const int n = lookups[host]++;
            return script.isEmpty() ? QList<QHostAddress>()
                                    : script.value(std::min<int>(n, script.size() - 1));
        };
    }
};

QList<QHostAddress> addresses(std::initializer_list<const char*> list) {
    QList<QHostAddress> out;
    for (const char* text : list)
        out << QHostAddress(QString::fromLatin1(text));
    return out;
}

} // namespace

// The link's site is a name (site.test, here on this machine); its page names an icon on another
// name. That name is looked up once and checked: an answer on the internet first and on the
// local network next, or the two together, never lead the request to the local network.
TEST_F(WebLinkIcons, ANameIsCheckedAndReachedAtTheSameAddress) {
    struct Case {
        const char* name;
        QList<QList<QHostAddress>> answers; // for icons.test, one per lookup
        bool fetched;
    };
    const Case cases[] = {
        {"public, then loopback", {addresses({"203.0.113.7"}), addresses({"127.0.0.1"})}, false},
        {"public and loopback at once", {addresses({"203.0.113.7", "127.0.0.1"})}, false},
        {"private network", {addresses({"10.0.0.5"})}, false},
        {"no answer", {{}}, false},
    };
    // The public address in the first two rows is from a block reserved for documentation and
    // isn't expected to answer, so a connection to it may use up the whole limit; one second keeps
    // the rows short.
    options.iconTimeoutMs = 1000;
    const QString port = QString::number(server.port());
    // The icon's address carries this server's port, so a request let through to loopback would
    // find the picture and be counted.
    server.answer("/", {200, "<link rel=\"icon\" href=\"http://icons.test:" + port.toUtf8() + "/i.png\">"});
    server.answer("/i.png", {200, png({10, 10})});
    server.answer("/favicon.ico", {200, png({16, 16}, Qt::green)});
    for (const Case& c : cases) {
        ScriptedResolver resolver;
        resolver.answers["site.test"] = {addresses({"127.0.0.1"})};
        resolver.answers["icons.test"] = c.answers;
        options.resolve = resolver.function();
        const QImage icon = imageOf(fetch("http://site.test:" + port + "/"));
        EXPECT_EQ(icon.size(), QSize(16, 16)) << c.name;
        EXPECT_EQ(server.requests("/i.png"), 0) << c.name;
        // One lookup is the point: a second would get the loopback address in the first row, after
        // the check had passed on the public one.
        EXPECT_EQ(resolver.lookups.value("icons.test"), 1) << c.name;
    }
    // The site's own requests went to the address looked up, under its name.
    EXPECT_TRUE(server.lastHeaders("/favicon.ico").contains("\r\nHost: site.test:" + port.toUtf8()))
        << server.lastHeaders("/favicon.ico").toStdString();
}

// A name that answers with several addresses: the request goes to the next one only when the
// one before never answered; every request looks the name up once.
TEST_F(WebLinkIcons, TheNextCheckedAddressIsTriedWhenOneDoesNotAnswer) {
    const QString port = QString::number(server.port());
    server.answer("/", {200, R"(<link rel="icon" href="/i.png">)"});
    server.answer("/i.png", {200, png({10, 10})});
    ScriptedResolver resolver;
    // The test server listens on 127.0.0.1 alone: 127.0.0.2 refuses the connection.
    resolver.answers["site.test"] = {addresses({"127.0.0.2", "127.0.0.1"})};
    options.resolve = resolver.function();
    EXPECT_EQ(imageOf(fetch("http://site.test:" + port + "/")).size(), QSize(10, 10));
    EXPECT_EQ(resolver.lookups.value("site.test"), 2); // the page and its icon
    EXPECT_TRUE(server.lastHeaders("/i.png").contains("\r\nHost: site.test:" + port.toUtf8()));
}

// Over https the certificate is checked against the name, not the address connected to.
TEST_F(WebLinkIcons, AnHttpsSiteReachedAtItsAddressIsVerifiedByName) {
    const test::TestCertificate certificate("site.test", "DNS:site.test");
    const test::TestCertificate stranger("other.test", "DNS:other.test");
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = certificate.client();
    // The client trusts both issuers, so when the stranger's certificate is refused the cause is
    // its name and not its issuer.
    trusting.addCaCertificates(stranger.client().caCertificates());
    QSslConfiguration::setDefaultConfiguration(trusting);
    ScriptedResolver resolver;
    resolver.answers["site.test"] = {addresses({"127.0.0.1"})};
    resolver.answers["other.test"] = {addresses({"127.0.0.1"})};
    options.resolve = resolver.function();
    for (const bool ownName : {true, false}) {
        const test::TestCertificate* served = ownName ? &certificate : &stranger;
        LocalHttpServer secure(served->server());
        secure.answer("/", {200, R"(<link rel="icon" href="/i.png">)"});
        secure.answer("/i.png", {200, png({10, 10})});
        const QImage icon = imageOf(fetch(QString("https://site.test:%1/").arg(secure.port())));
        // A certificate for another name is refused although the client trusts it.
        EXPECT_EQ(icon.size(), ownName ? QSize(10, 10) : QSize(0, 0))
            << (ownName ? "site.test" : "other.test");
    }
    // Put back for the tests that run after this one in the same process.
    QSslConfiguration::setDefaultConfiguration(before);
}
