// Pure rules of the browser: the stored frame, fitting it to a screen, typed addresses,
// new windows and downloads, site data matching, proxy settings and the upstream handshakes.
#include "Browser/BrowserRules.h"
#include "Base/AppIdentity.h"
#include "Browser/BrowserToolbarControls.h"
#include "Browser/BrowserWindowState.h"
#include "Browser/ProxySettings.h"
#include "Browser/SiteDataMatch.h"
#include "Browser/UpstreamHandshake.h"

#include "BrowserTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vl;

// The text is cut at commas and empty pieces are dropped before counting, so
// "100.0,,200.0,1000.0,800.0" still gives four numbers. The size limits are inclusive: 400 by 300
// passes, while 399.5 wide or 299 high gives nothing.
TEST(BrowserWindowState, ParsesOnlyFourFiniteNumbersOfAtLeastTheMinimumSize) {
    struct Case {
        const char* text;
        std::optional<QRectF> frame;
    };
    // Negative origins are valid, since a screen left of the main one has negative x. 1e400 is
    // beyond the range of a double and is refused just as a literal inf is.
    const Case cases[] = {
        {"200.0,150.0,1000.0,800.0", QRectF(200, 150, 1000, 800)},
        {"-1440.0,87.5,640.0,480.0", QRectF(-1440, 87.5, 640, 480)},
        {"100.0,,200.0,1000.0,800.0", QRectF(100, 200, 1000, 800)}, // the empty piece is dropped
        {"100,200,1000", std::nullopt},
        {"100,200,1000,800,5", std::nullopt},
        {"100,200,abc,800", std::nullopt},
        {"100,200,1000px,800", std::nullopt},
        {"nan,200,1000,800", std::nullopt},
        {"inf,200,1000,800", std::nullopt},
        {"100,200,1e400,800", std::nullopt},
        {"100,200,399.5,800", std::nullopt}, // narrower than 400
        {"100,200,1000,299", std::nullopt},  // lower than 300
        {"100,200,400,300", QRectF(100, 200, 400, 300)},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrowserWindowState::parse(QString::fromLatin1(c.text)), c.frame) << c.text;
}

TEST(BrowserWindowState, FormatsShortestRoundTripText) {
    // Whole numbers keep one decimal, so a stored frame has a single spelling; the window tests
    // compare the stored text itself.
    EXPECT_EQ(BrowserWindowState::format(QRectF(200, 150, 1000, 800)), "200.0,150.0,1000.0,800.0");
    EXPECT_EQ(BrowserWindowState::format(QRectF(-1440, 87.5, 640, 480)), "-1440.0,87.5,640.0,480.0");
    // 0.1 and 1/3 have no exact binary or short decimal form, so a format with a fixed, small
    // number of digits would come back as a different frame here.
    const QRectF odd(0.1, 1.0 / 3.0, 1234.5678, 987.25);
    EXPECT_EQ(BrowserWindowState::parse(BrowserWindowState::format(odd)), odd);
}

TEST(BrowserWindowState, StoredFrameNeedsItsCentreOnAScreenElseTheDefault) {
    const QRectF main(0, 30, 1920, 1050);
    const QRectF second(1920, 0, 1280, 1024);
    const std::vector<QRectF> screens{main, second};
    // Centred in the work area, not on the whole screen: x = (1920 - 1000) / 2 = 460 and y = 30 +
    // (1050 - 800) / 2 = 155.
    const QRectF centred = BrowserWindowState::defaultFrame(main);
    EXPECT_EQ(centred, QRectF(460, 155, 1000, 800));
    // The centre is (2400, 400), inside the second screen, which spans x 1920 to 3200, so the
    // frame is taken unchanged.
    EXPECT_EQ(BrowserWindowState::frameFor(QString("2000.0,100.0,800.0,600.0"), screens, main),
              QRectF(2000, 100, 800, 600));
    // Here the centre is at x = 5400, past the right end of both screens. A sound frame nobody
    // could see is treated like unreadable or absent text: all three give the default on the main
    // screen.
    EXPECT_EQ(BrowserWindowState::frameFor(QString("5000.0,100.0,800.0,600.0"), screens, main), centred);
    EXPECT_EQ(BrowserWindowState::frameFor(QString("1,2,3"), screens, main), centred);
    EXPECT_EQ(BrowserWindowState::frameFor(std::nullopt, screens, main), centred);
    // With no screen known there is nothing to centre in, so the result is empty and a caller must
    // check it before use.
    EXPECT_EQ(BrowserWindowState::frameFor(std::nullopt, {}, std::nullopt), std::nullopt);
    // A work area too small for the default size (960×540 points at twice the scale): a margin
    // stays free all round, where a panel without reserved room keeps its tray.
    EXPECT_EQ(BrowserWindowState::defaultFrame(QRectF(0, 0, 960, 540)), QRectF(72, 40.5, 816, 459));
}

// The size is cut down to the visible frame first and the position is then moved inside it; a
// frame that already fits stays untouched.
TEST(BrowserWindowState, FittingShrinksAndMovesIntoTheVisibleFrame) {
    const QRectF visible(0, 30, 1920, 1050);
    EXPECT_EQ(BrowserWindowState::fitted(QRectF(100, 100, 800, 600), visible), QRectF(100, 100, 800, 600));
    EXPECT_EQ(BrowserWindowState::fitted(QRectF(-50, 0, 3000, 2000), visible), visible);
    // The right edge gives x = 1920 - 800 = 1120 and the bottom edge y = 30 + 1050 - 600 = 480;
    // the size stays because it fits.
    EXPECT_EQ(BrowserWindowState::fitted(QRectF(1500, 900, 800, 600), visible), QRectF(1120, 480, 800, 600));
    EXPECT_EQ(BrowserWindowState::fitted(QRectF(-300, -300, 800, 600), visible), QRectF(0, 30, 800, 600));
}

// The result is optional: an address that can't be loaded gives no value. The scheme is recognised
// in either case, and the path keeps its capitals because servers may tell them apart.
TEST(BrowserRules, TypedAddressesGetHttpsOnlyWithoutAWebScheme) {
    EXPECT_EQ(BrowserRules::typedAddress("example.com/Some/Path")->toString(),
              "https://example.com/Some/Path");
    EXPECT_EQ(BrowserRules::typedAddress("HTTP://example.com/")->toString(), "http://example.com/");
    EXPECT_EQ(BrowserRules::typedAddress("https://example.com")->toString(), "https://example.com");
    // A scheme without a host is refused, as is a space within the host below.
    EXPECT_FALSE(BrowserRules::typedAddress("http://"));
    EXPECT_FALSE(BrowserRules::typedAddress("exa mple.com"));
}

// Two conditions must both hold: an http or https address and a user's action. A click alone
// doesn't let file, javascript, data, mailto or ftp addresses through.
TEST(BrowserRules, NewWindowsGoElsewhereOnlyForWebAddressesTheUserAskedFor) {
    using D = BrowserRules::NewWindow;
    struct Case {
        const char* url;
        bool user;
        D expected;
    };
    for (const Case c :
         {Case{"https://example.com/a", true, D::openExternally},
          Case{"http://example.com/a", true, D::openExternally},
          Case{"https://example.com/a", false, D::refuse}, Case{"file:///etc/passwd", true, D::refuse},
          Case{"javascript:alert(1)", true, D::refuse}, Case{"mailto:a@b.c", true, D::refuse},
          Case{"ftp://example.com/", true, D::refuse}, Case{"data:text/html,x", true, D::refuse}})
        EXPECT_EQ(BrowserRules::newWindowDecision(QUrl(c.url), c.user), c.expected) << c.url;
}

TEST(BrowserRules, DownloadNamesLoseSeparatorsAndLeadingDots) {
    EXPECT_EQ(BrowserRules::safeDownloadName("report.pdf"), "report.pdf");
    // With each slash turned into an underscore the name is ".._.._.bashrc"; losing its leading
    // dots leaves "_.._.bashrc", a plain visible name that can't climb out of a folder.
    EXPECT_EQ(BrowserRules::safeDownloadName("../../.bashrc"), "_.._.bashrc");
    EXPECT_EQ(BrowserRules::safeDownloadName(".hidden"), "hidden");
    EXPECT_EQ(BrowserRules::safeDownloadName("a\\b/c.txt"), "a_b_c.txt");
    // Control characters such as a line feed are replaced like separators.
    EXPECT_EQ(BrowserRules::safeDownloadName(QString("x") + QChar(0x0A) + "y"), "x_y");
    // Nothing is left once the dots are gone, so a fixed name stands in, as it does for an empty
    // suggestion.
    EXPECT_EQ(BrowserRules::safeDownloadName("..."), "download");
    EXPECT_EQ(BrowserRules::safeDownloadName(""), "download");
}

// The engine's own user agent with our token, and the same engine's mobile form: every engine
// token stays, so sites serve what they serve that engine.
TEST(BrowserRules, UserAgentsAreTheEnginesWithOurToken) {
    const QString engine = QString::fromLatin1(test::kEngineUserAgent);
    const QString token = AppIdentity::appName() + '/' + AppIdentity::appVersion();
    EXPECT_EQ(BrowserRules::userAgent(false, engine), engine + ' ' + token);
    // Only the platform in the first brackets changes and "Mobile" is put before Safari. The
    // versions repeat those in kEngineUserAgent, so the two texts must change together.
    EXPECT_EQ(BrowserRules::userAgent(true, engine),
              "Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) QtWebEngine/6.4.2 "
              "Chrome/102.0.5005.177 Mobile Safari/537.36 " +
                  token);
    // Without the engine's text (no engine): still a desktop and a mobile form of our own.
    EXPECT_TRUE(BrowserRules::userAgent(true, {}).contains("Mobile"));
    EXPECT_FALSE(BrowserRules::userAgent(false, {}).contains("Mobile"));
}

TEST(SiteDataMatch, MatchesTheRegistrableDomainNotASubstring) {
    struct Case {
        const char* dataDomain;
        const char* pageHost;
        bool matches;
    };
    const Case cases[] = {
        {".example.com", "www.example.com", true},
        {"example.com", "mail.example.com", true},
        {"login.example.com", "www.example.com", true},
        {"example.com.evil.net", "example.com", false},
        {"notexample.com", "example.com", false},
        {"example.co.uk", "shop.example.co.uk", true},
        {"other.co.uk", "example.co.uk", false},
        {"co.uk", "example.co.uk", false},            // a public suffix is nobody's site
        {"user.github.io", "other.github.io", false}, // private suffixes count too
        {"WWW.Example.COM", "example.com", true},
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.2", "127.0.0.1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SiteDataMatch::belongsToSite(c.dataDomain, c.pageHost), c.matches)
            << c.dataDomain << " / " << c.pageHost;
}

TEST(ProxySettings, UsableOnlyWithAHostAndAPortFrom1To65535AfterTrimming) {
    struct Case {
        const char* host;
        const char* port;
        bool valid;
    };
    // The rows sit on both sides of the limits: 0 and 65536 fail, 1 and 65535 pass. Only digits
    // count after trimming, so "+80" is refused, and a number too long for any integer type must
    // fail and not wrap round into the range.
    for (const Case c :
         {Case{"proxy.lan", "8080", true}, Case{" proxy.lan ", " 8080 ", true},
          Case{"proxy.lan", "65535", true}, Case{"proxy.lan", "1", true}, Case{"proxy.lan", "65536", false},
          Case{"proxy.lan", "0", false}, Case{"proxy.lan", "-1", false}, Case{"proxy.lan", "+80", false},
          Case{"proxy.lan", "80a", false}, Case{"proxy.lan", "", false}, Case{"   ", "8080", false},
          Case{"proxy.lan", "99999999999999999999", false}})
        EXPECT_EQ(ProxySettings::isValid(c.host, c.port), c.valid) << c.host << " : " << c.port;
    // The fields hold the text as typed; endpoint() trims it and turns the port into a number, so
    // its users don't repeat that work.
    ProxySettings settings{ProxySettings::Type::http, " proxy.lan ", " 3128", "u"};
    ASSERT_TRUE(settings.endpoint());
    EXPECT_EQ(settings.endpoint()->host, "proxy.lan");
    EXPECT_EQ(settings.endpoint()->port, 3128);
}

TEST(UpstreamHandshake, HttpConnectSendsBasicAuthToTheProxyAndNeedsA200) {
    // The password holds a colon on purpose. Basic credentials are split at the first colon, so
    // "alice:pa:ss" still means user alice with password "pa:ss".
    UpstreamProxy proxy{UpstreamProxy::Kind::http, "proxy.lan", 3128, "alice", "pa:ss"};
    auto handshake = UpstreamHandshake::make(proxy, "example.com", 443);
    const QByteArray request = handshake->start();
    EXPECT_TRUE(request.startsWith("CONNECT example.com:443 HTTP/1.1\r\n"));
    EXPECT_TRUE(request.contains("Proxy-Authorization: Basic " + QByteArray("alice:pa:ss").toBase64()));
    // feed() takes what it uses off the front of input, here up to the blank line. The rest
    // already belongs to the tunnelled connection and would be lost if it were dropped.
    QByteArray input = "HTTP/1.1 200 Connection established\r\n\r\nEXTRA", out;
    EXPECT_EQ(handshake->feed(input, out), UpstreamHandshake::Step::done);
    EXPECT_EQ(input, "EXTRA"); // bytes after the handshake stay for the page

    // The user name decides whether credentials are sent: the password is still set here, yet the
    // header is left out.
    proxy.user.clear();
    auto anonymous = UpstreamHandshake::make(proxy, "example.com", 443);
    EXPECT_FALSE(anonymous->start().contains("Proxy-Authorization"));
    QByteArray refused = "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n";
    EXPECT_EQ(anonymous->feed(refused, out), UpstreamHandshake::Step::failed);
}

TEST(UpstreamHandshake, Socks5AuthenticatesAndLetsTheProxyResolveTheName) {
    UpstreamProxy proxy{UpstreamProxy::Kind::socks5, "proxy.lan", 1080, "bob", "pw"};
    auto handshake = UpstreamHandshake::make(proxy, "site.test", 8080);
    // Version 5, then two offered methods: 0 for no login and 2 for user and password. The length
    // is passed explicitly because the text holds a zero byte, where a plain C string would end.
    EXPECT_EQ(handshake->start(), QByteArray("\x05\x02\x00\x02", 4));
    QByteArray input("\x05\x02", 2), out;
    EXPECT_EQ(handshake->feed(input, out), UpstreamHandshake::Step::waiting);
    // Each field has its length in front: 1 + 1 + 3 + 1 + 2 = 8 bytes. The literal is split
    // because "\x03b" would be read as one hex escape, swallowing the b of bob.
    EXPECT_EQ(out, QByteArray("\x01\x03"
                              "bob"
                              "\x02"
                              "pw",
                              8));
    // Emptied so that the next comparison sees only the bytes of the following step.
    out.clear();
    input = QByteArray("\x01\x00", 2);
    EXPECT_EQ(handshake->feed(input, out), UpstreamHandshake::Step::waiting);
    // The address is sent as a name (type 3, length 9), so no local lookup happens. Port 8080 is
    // 0x1f90, high byte first, and the total is 4 + 1 + 9 + 2 = 16 bytes.
    EXPECT_EQ(out, QByteArray("\x05\x01\x00\x03\x09"
                              "site.test"
                              "\x1f\x90",
                              16));
    // A zero second byte means success. The reply carries an IPv4 address, so its length is 4 + 4
    // + 2 = 10 bytes, and the handshake is done only with the whole of it.
    input = QByteArray("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10);
    EXPECT_EQ(handshake->feed(input, out), UpstreamHandshake::Step::done);

    auto refused = UpstreamHandshake::make(proxy, "site.test", 80);
    refused->start();
    // 0xFF is the proxy's answer that none of the offered methods suits it, which ends the
    // handshake.
    QByteArray noMethod("\x05\xFF", 2);
    EXPECT_EQ(refused->feed(noMethod, out), UpstreamHandshake::Step::failed);
}

TEST(ProxyRequestHead, OriginRequestDropsProxyHeadersAndKeepsOneRequestPerConnection) {
    const auto head =
        ProxyRequestHead::parse("GET http://site.test:81/a/b?q=1 HTTP/1.1\r\nHost: site.test:81\r\n"
                                "Proxy-Authorization: Basic dG9rOnRvaw==\r\n"
                                "Proxy-Connection: keep-alive\r\nAccept: */*");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->proxyUser(), "tok");
    EXPECT_EQ(head->destination(), (std::pair<QString, quint16>{"site.test", 81}));
    // A proxy is sent the full address, but a site's own server expects just the path and query,
    // so the request line is rewritten.
    const QByteArray origin = head->originRequest();
    EXPECT_TRUE(origin.startsWith("GET /a/b?q=1 HTTP/1.1\r\n"));
    EXPECT_FALSE(origin.contains("Proxy-"));
    EXPECT_TRUE(origin.contains("Connection: close\r\n"));
    // The head itself parses, but a plain request for an https address gets no destination; text
    // that is no request line, as below, doesn't parse at all.
    EXPECT_FALSE(ProxyRequestHead::parse("GET https://x/ HTTP/1.1")->destination());
    EXPECT_FALSE(ProxyRequestHead::parse("garbage"));
}

TEST(BrowserToolbarControls, IconColoursFollowDisabledThenActiveOrPressedThenIdle) {
    const BrowserTheme theme{Qt::white, 1.0, 0.0, QColor(10, 20, 30)};
    const QColor accent(0, 122, 255);
    // The three flags are enabled, active and pressed, in that order; the colour after them
    // replaces the accent.
    const auto active = browserIconColors(theme, accent, true, true, false, std::nullopt, std::nullopt);
    const auto pressed = browserIconColors(theme, accent, true, false, true, std::nullopt, std::nullopt);
    EXPECT_EQ(active.foreground, QColor(Qt::white));
    EXPECT_EQ(active.background, pressed.background);
    EXPECT_NEAR(active.background.alphaF(), 0.8, 0.01);
    const auto idle = browserIconColors(theme, accent, true, false, false, std::nullopt, std::nullopt);
    EXPECT_EQ(idle.foreground, theme.panelTextColor);
    // Active, pressed and a red colour are all given, yet the faint disabled look wins, so a
    // button that can't be used never appears switched on.
    const auto disabled = browserIconColors(theme, accent, false, true, true, QColor(Qt::red), std::nullopt);
    EXPECT_NEAR(disabled.foreground.alphaF(), 0.3, 0.01);
    EXPECT_NEAR(disabled.background.alphaF(), 0.05, 0.01);
    const auto red = browserIconColors(theme, accent, true, true, false, QColor(Qt::red), std::nullopt);
    // rgb() leaves out the alpha, so this checks the hue alone, whatever the background's opacity.
    EXPECT_EQ(red.background.rgb(), QColor(Qt::red).rgb());
}
