// The page connection end to end in one process: the app's RemoteEngine on one end of a socket
// pair, the engine process's PageServer on the other, driving recording pages.
#include "Browser/RemoteEngine.h"
#include "Browser/Engine/PageServer.h"
#include "Browser/PageArea.h"
#include "Platform/Sim/SimEmbeddedClient.h"
#include "RecordingEngine.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace vl {
namespace {

using test::kAgent;
using test::RecordingEngine;
using test::RecordingPage;
using test::waitUntil;

// What the app's page heard from the engine.
struct HeardEvents {
    QStringList log;
    std::function<void(const QString&)> choose;

    BrowserPage::Events events() {
        BrowserPage::Events e;
        e.loadStarted = [this] { log << QStringLiteral("loadStarted"); };
        e.loadFinished = [this](bool ok) { log << QStringLiteral("loadFinished %1").arg(ok); };
        e.tunnelFailed = [this](const QUrl& url) { log << "tunnelFailed " + url.toString(); };
        e.navigationChanged = [this] { log << QStringLiteral("navigationChanged"); };
        e.newWindowRequested = [this](const QUrl& url, bool user) {
            log << QStringLiteral("newWindowRequested %1 %2").arg(url.toString()).arg(user);
        };
        e.externalSchemeRequested = [this](const QUrl& url, bool user) {
            log << QStringLiteral("externalSchemeRequested %1 %2").arg(url.toString()).arg(user);
        };
        e.downloadRequested = [this](const QString& name, std::function<void(const QString&)> f) {
            log << "downloadRequested " + name;
            choose = std::move(f);
        };
        e.pageModal = [this](bool up) { log << QStringLiteral("pageModal %1").arg(up); };
        return e;
    }
};

std::pair<int, int> socketPair() {
    int fds[2] = {-1, -1};
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    return {fds[0], fds[1]};
}

class RemoteEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto [app, host] = socketPair();
        server =
            std::make_unique<PageServer>(engine, host, QString::fromLatin1(kAgent), [](BrowserPage& page) {
                return static_cast<RecordingPage&>(page).cookieDomains;
            });
        server->onAppGone = [this] { appGone = true; };
        remote = std::make_unique<RemoteEngine>(app);
        remote->onLost = [this] { lost = true; };
        ASSERT_TRUE(waitUntil([this] { return remote->isUp(); }));
    }

    // A page made over the connection, with its engine-side counterpart.
    std::unique_ptr<BrowserPage> openPage(bool proxied = false) {
        auto page = remote->createPage(proxied, heard.events(), nullptr);
        EXPECT_TRUE(waitUntil([this] { return server->pageCount() == 1 && engine.last; }));
        return page;
    }

    RecordingEngine engine;
    std::unique_ptr<PageServer> server;
    std::unique_ptr<RemoteEngine> remote;
    HeardEvents heard;
    bool appGone = false;
    bool lost = false;
};

TEST_F(RemoteEngineTest, EachPageCallArrivesInOrderWithItsArguments) {
    EXPECT_EQ(remote->engineUserAgent(), QString::fromLatin1(kAgent));
    auto page = openPage(true);
    EXPECT_EQ(page->engineUserAgent(), QString::fromLatin1(kAgent));
    const struct {
        std::function<void(BrowserPage&)> call;
        const char* arrives;
    } cases[] = {
        {[](BrowserPage& p) { p.load(QUrl("https://example.com/a?b=c d")); },
         "load https://example.com/a?b=c d"},
        {[](BrowserPage& p) { p.showHtml("<p>ü</p>"); }, "showHtml <p>ü</p>"},
        {[](BrowserPage& p) { p.replaceErrorPage("<h1>no</h1>"); }, "replaceErrorPage <h1>no</h1>"},
        {[](BrowserPage& p) { p.back(); }, "back"},
        {[](BrowserPage& p) { p.forward(); }, "forward"},
        {[](BrowserPage& p) { p.reload(); }, "reload"},
        {[](BrowserPage& p) { p.stop(); }, "stop"},
        {[](BrowserPage& p) { p.setZoom(1.25); }, "setZoom 1.25"},
        {[](BrowserPage& p) { p.setUserAgent("Agent/2"); }, "setUserAgent Agent/2"},
        {[](BrowserPage& p) { p.setUserAgent(QString()); }, "setUserAgent "},
    };
    QStringList expected{"createPage proxied"};
    for (const auto& c : cases) {
        c.call(*page);
        expected << QString::fromUtf8(c.arrives);
    }
    // Read back at once, before the engine confirms it.
    EXPECT_EQ(page->zoom(), 1.25);
    page.reset();
    expected << "destroyed";
    ASSERT_TRUE(waitUntil([this] { return server->pageCount() == 0; }));
    EXPECT_EQ(engine.calls, expected);
}

TEST_F(RemoteEngineTest, EventsComeBackAndTheGettersFollowTheEngine) {
    auto page = openPage();
    EXPECT_EQ(engine.calls, QStringList{"createPage direct"});
    RecordingPage& host = *engine.last;
    const QUrl site("https://example.com/x");
    const struct {
        PageState state;
        std::function<void()> fire;
        const char* heard;
    } cases[] = {
        {{false, false, site, 1.0}, [&] { host.events.loadStarted(); }, "loadStarted"},
        {{true, false, site, 1.5}, [&] { host.events.loadFinished(true); }, "loadFinished 1"},
        {{true, true, QUrl("https://example.com/y"), 0.5},
         [&] { host.events.navigationChanged(); },
         "navigationChanged"},
        {{false, true, site, 2.0},
         [&] { host.events.tunnelFailed(site); },
         "tunnelFailed https://example.com/x"},
        {{false, false, QUrl(), 1.0}, [&] { host.events.loadFinished(false); }, "loadFinished 0"},
        {{false, false, site, 1.0},
         [&] { host.events.newWindowRequested(QUrl("https://a.example/"), true); },
         "newWindowRequested https://a.example/ 1"},
        {{false, false, site, 1.0},
         [&] { host.events.externalSchemeRequested(QUrl("mailto:a@b.c"), false); },
         "externalSchemeRequested mailto:a@b.c 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        heard.log.clear();
        host.state = c.state;
        c.fire();
        ASSERT_TRUE(waitUntil([this] { return !heard.log.isEmpty(); }));
        EXPECT_EQ(heard.log, QStringList{QString::fromUtf8(c.heard)});
        EXPECT_EQ(page->canGoBack(), c.state.canGoBack);
        EXPECT_EQ(page->canGoForward(), c.state.canGoForward);
        EXPECT_EQ(page->url(), c.state.url);
        EXPECT_EQ(page->zoom(), c.state.zoom);
    }
}

TEST_F(RemoteEngineTest, AZoomTheAppSetIsNotUndoneByAnEventThatCrossedIt) {
    auto page = openPage();
    RecordingPage& host = *engine.last;
    page->setZoom(2.0);
    host.events.navigationChanged(); // sent before the engine has read the zoom
    ASSERT_TRUE(waitUntil([this] { return heard.log.size() == 1; }));
    EXPECT_EQ(page->zoom(), 2.0);
    // Once the engine has it, the engine's own changes are followed again.
    ASSERT_TRUE(waitUntil([&] { return host.state.zoom == 2.0; }));
    host.state.zoom = 1.0; // the engine put the zoom back as it navigated
    host.events.loadFinished(true);
    ASSERT_TRUE(waitUntil([this] { return heard.log.size() == 2; }));
    EXPECT_EQ(page->zoom(), 1.0);
}

TEST_F(RemoteEngineTest, ADownloadsPlaceIsChosenLaterAndOnlyOnce) {
    auto page = openPage();
    QStringList chosen;
    engine.last->events.downloadRequested("report.pdf", [&](const QString& path) { chosen << "1:" + path; });
    ASSERT_TRUE(waitUntil([this] { return bool(heard.choose); }));
    auto first = std::exchange(heard.choose, {});
    engine.last->events.downloadRequested("second.zip", [&](const QString& path) { chosen << "2:" + path; });
    ASSERT_TRUE(waitUntil([this] { return bool(heard.choose); }));
    EXPECT_EQ(heard.log, (QStringList{"downloadRequested report.pdf", "downloadRequested second.zip"}));
    auto second = std::exchange(heard.choose, {});
    // Answered out of order, each more than once: only each first answer counts.
    second(QString());
    second("/late/answer");
    first("/home/u/Downloads/report.pdf");
    first("/elsewhere");
    ASSERT_TRUE(waitUntil([&] { return chosen.size() >= 2; }));
    // A page without a download handler cancels at once.
    auto quiet = remote->createPage(false, {}, nullptr);
    ASSERT_TRUE(waitUntil([this] { return server->pageCount() == 2; }));
    engine.last->events.downloadRequested("x.bin", [&](const QString& path) { chosen << "3:" + path; });
    ASSERT_TRUE(waitUntil([&] { return chosen.size() >= 3; }));
    EXPECT_EQ(chosen, (QStringList{"2:", "1:/home/u/Downloads/report.pdf", "3:"}));
}

TEST_F(RemoteEngineTest, ClearingASiteRemovesOnlyTheCookieDomainsTheAppPicks) {
    auto page = openPage();
    engine.last->cookieDomains = {".example.com", "shop.example.com", "example.org", "notexample.com"};
    bool done = false;
    page->clearSiteData([](const QString& d) { return d == ".example.com" || d.endsWith(".example.com"); },
                        [&] { done = true; });
    ASSERT_TRUE(waitUntil([this] { return engine.calls.size() == 2; }));
    EXPECT_EQ(engine.calls.last(), "clearSiteData .example.com,shop.example.com");
    EXPECT_FALSE(done); // not before the engine has removed the page's storage
    engine.last->siteDone();
    EXPECT_TRUE(waitUntil([&] { return done; }));

    // A page closed while its clearing is under way is not answered after it has gone.
    bool lateDone = false;
    page->clearSiteData([](const QString&) { return true; }, [&] { lateDone = true; });
    ASSERT_TRUE(waitUntil([this] { return engine.calls.size() == 3; }));
    auto hostDone = engine.last->siteDone;
    page.reset();
    ASSERT_TRUE(waitUntil([this] { return server->pageCount() == 0; }));
    hostDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(lateDone);
}

TEST_F(RemoteEngineTest, APageTheEngineCannotMakeReportsItsLoadFailed) {
    engine.refuse = true;
    auto page = remote->createPage(false, heard.events(), nullptr);
    ASSERT_TRUE(waitUntil([this] { return !heard.log.isEmpty(); }));
    EXPECT_EQ(heard.log, QStringList{"loadFinished 0"});
    page->load(QUrl("https://example.com/")); // goes to no page, harmlessly
    page.reset();
    EXPECT_EQ(engine.calls, QStringList{"createPage direct"});
}

// The engine process tells of a page's modal dialog (its own windows watch for it) straight
// from its embedding: it reaches that page alone, and one for a page the app has already
// destroyed crossed its destruction and is dropped.
TEST_F(RemoteEngineTest, APagesModalDialogComingAndGoingReachesThatPage) {
    auto page = openPage();
    HeardEvents other;
    auto second = remote->createPage(false, other.events(), nullptr);
    ASSERT_TRUE(waitUntil([this] { return server->pageCount() == 2; }));
    for (const auto& [id, up] : {std::pair{1u, true}, std::pair{7u, true}, std::pair{1u, false}}) {
        PageMessage modal;
        modal.kind = PageMessage::Kind::PageModal;
        modal.flag = up;
        server->sendPageEvent(id, modal);
    }
    ASSERT_TRUE(waitUntil([this] { return heard.log.size() == 2; }));
    EXPECT_EQ(heard.log, (QStringList{"pageModal 1", "pageModal 0"}));
    EXPECT_TRUE(other.log.isEmpty());
    EXPECT_FALSE(lost);
}

TEST_F(RemoteEngineTest, ClearingAllDataIsAnswered) {
    std::vector<bool> answers;
    remote->clearAllData([&](bool cleared) { answers.push_back(cleared); });
    ASSERT_TRUE(waitUntil([this] { return bool(engine.allDone); }));
    engine.allDone(true);
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 1; }));
    EXPECT_TRUE(answers[0]);
    remote->clearAllData([&](bool cleared) { answers.push_back(cleared); });
    ASSERT_TRUE(waitUntil([this] { return engine.calls.size() == 2; }));
    engine.allDone(false);
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }));
    EXPECT_FALSE(answers[1]);
}

TEST_F(RemoteEngineTest, WhenTheEngineVanishesEverythingPendingIsAnswered) {
    auto page = openPage();
    RecordingPage& host = *engine.last;
    host.state = {true, true, QUrl("https://example.com/"), 1.0};
    host.events.loadStarted();
    QStringList hostChosen;
    host.events.downloadRequested("big.iso", [&](const QString& path) { hostChosen << "[" + path + "]"; });
    ASSERT_TRUE(waitUntil([this] { return bool(heard.choose); }));
    bool siteDone = false;
    std::vector<bool> allAnswers;
    page->clearSiteData([](const QString&) { return true; }, [&] { siteDone = true; });
    remote->clearAllData([&](bool cleared) { allAnswers.push_back(cleared); });
    ASSERT_TRUE(waitUntil([this] { return engine.calls.contains("clearAllData"); }));

    server.reset();                           // the engine's process ends: its end of the socket closes
    EXPECT_EQ(hostChosen, QStringList{"[]"}); // the download it was running is cancelled
    ASSERT_TRUE(waitUntil([this] { return lost; }));
    EXPECT_TRUE(siteDone);
    EXPECT_EQ(allAnswers, std::vector<bool>{false});
    EXPECT_EQ(heard.log.last(), "loadFinished 0");
    EXPECT_FALSE(page->canGoBack());
    EXPECT_FALSE(remote->isUp());
    // What the app still does with the page and the engine goes nowhere and answers at once.
    heard.choose("/too/late");
    page->load(QUrl("https://example.com/again"));
    page->clearSiteData([](const QString&) { return true; }, [&] { siteDone = false; });
    EXPECT_FALSE(siteDone);
    remote->clearAllData([&](bool cleared) { allAnswers.push_back(cleared); });
    EXPECT_EQ(allAnswers, (std::vector<bool>{false, false}));
    EXPECT_EQ(remote->createPage(false, {}, nullptr), nullptr);
}

TEST_F(RemoteEngineTest, WhenTheAppVanishesMidDownloadTheEngineCancelsItAndDropsThePages) {
    auto page = openPage();
    QStringList chosen;
    engine.last->events.downloadRequested("big.iso",
                                          [&](const QString& path) { chosen << "[" + path + "]"; });
    ASSERT_TRUE(waitUntil([this] { return bool(heard.choose); }));
    remote.reset();
    ASSERT_TRUE(waitUntil([this] { return appGone; }));
    EXPECT_EQ(chosen, QStringList{"[]"});
    EXPECT_EQ(server->pageCount(), 0);
    EXPECT_EQ(engine.calls.last(), "destroyed");
    // The page that outlived its engine is inert.
    page->load(QUrl("https://example.com/"));
    heard.choose("/too/late");
    EXPECT_EQ(chosen, QStringList{"[]"});
}

QByteArray frameOf(PageMessage::Kind kind, quint32 page = 1) {
    PageMessage message;
    message.kind = kind;
    message.page = page;
    return PageWireFormat::frame(message);
}

TEST(RemoteEngine, CallsMadeBeforeTheEngineIsUpWaitOnTheConnectionInOrder) {
    const auto [app, host] = socketPair();
    RemoteEngine remote(app);
    EXPECT_FALSE(remote.isUp());
    HeardEvents heard;
    auto page = remote.createPage(true, heard.events(), nullptr);
    ASSERT_NE(page, nullptr);
    page->load(QUrl("https://example.com/first"));
    page->setZoom(1.5);
    // The engine process comes up only now, and finds them all.
    RecordingEngine engine;
    PageServer server(engine, host, QString::fromLatin1(kAgent), {});
    ASSERT_TRUE(waitUntil([&] { return engine.calls.size() == 3; }));
    EXPECT_EQ(engine.calls,
              (QStringList{"createPage proxied", "load https://example.com/first", "setZoom 1.5"}));
    ASSERT_TRUE(waitUntil([&] { return remote.isUp(); }));
    EXPECT_EQ(page->engineUserAgent(), QString::fromLatin1(kAgent));
}

// Messages that decode but break the conversation: the peer is not to be trusted any further.
TEST(PageServer, AMessageOutOfTurnEndsTheConnectionAndDropsThePages) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"an event only the engine sends", frameOf(PageMessage::Kind::LoadFinished)},
        {"the engine's own start", frameOf(PageMessage::Kind::EngineUp, 0)},
        {"a page made twice", frameOf(PageMessage::Kind::CreatePage)},
        {"a page without a number", frameOf(PageMessage::Kind::CreatePage, 0)},
        {"a page's modal dialog, which only the engine tells of", frameOf(PageMessage::Kind::PageModal)},
        {"a page's drag, which only the engine tells of", frameOf(PageMessage::Kind::PageDrag)},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        const auto [app, host] = socketPair();
        RecordingEngine engine;
        bool gone = false;
        PageServer server(engine, host, QStringLiteral("x"), {});
        server.onAppGone = [&] { gone = true; };
        const QByteArray bytes = frameOf(PageMessage::Kind::CreatePage) + bad.bytes;
        ASSERT_EQ(::write(app, bytes.constData(), bytes.size()), bytes.size());
        ASSERT_TRUE(waitUntil([&] { return gone; }));
        EXPECT_EQ(engine.calls, (QStringList{"createPage direct", "destroyed"}));
        ::close(app);
    }
}

TEST(RemoteEngine, BadInputFromTheEngineLosesItWithEverythingPendingAnswered) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"length beyond the largest message", QByteArray(4, '\xff')},
        {"a call only the app sends", frameOf(PageMessage::Kind::Load)},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        const auto [app, host] = socketPair();
        RemoteEngine remote(app);
        bool lost = false;
        remote.onLost = [&] { lost = true; };
        HeardEvents heard;
        auto page = remote.createPage(false, heard.events(), nullptr);
        bool siteDone = false;
        page->clearSiteData([](const QString&) { return true; }, [&] { siteDone = true; });
        ASSERT_EQ(::write(host, bad.bytes.constData(), bad.bytes.size()), bad.bytes.size());
        ASSERT_TRUE(waitUntil([&] { return lost; }));
        EXPECT_TRUE(siteDone);
        ::close(host);
    }
}

// The engine process's embedding, in the same log as the engine's calls.
class RecordingEmbedding final : public PageEmbedding {
public:
    explicit RecordingEmbedding(QStringList& log) : calls(log) {}
    QWidget* holderFor(quint32 page) override {
        calls << QStringLiteral("holder %1").arg(page);
        return &holder;
    }
    void windowCall(quint32 page, const PageMessage& call) override {
        calls << QStringLiteral("call %1 %2 %3 %4 %5")
                     .arg(int(call.kind))
                     .arg(page)
                     .arg(call.window)
                     .arg(call.rect.width())
                     .arg(call.flag);
    }
    void pageGoing(quint32 page) override { calls << QStringLiteral("going %1").arg(page); }
    void pageGone(quint32 page) override { calls << QStringLiteral("gone %1").arg(page); }

    QStringList& calls;
    QWidget holder;
};

// Each page is made in the holder the embedding makes for it first; the embedding hears the
// app's window calls for pages that exist, and of each page's end just before and just after it
// goes (its view with it), whether the app closes it, the engine cannot make it, or the app
// asks the engine process to quit.
TEST(PageServer, TheEmbeddingMakesEachPagesHolderAndHearsOfItsWindowAndItsEnd) {
    using Kind = PageMessage::Kind;
    const auto [appEnd, hostEnd] = socketPair();
    RecordingEngine engine;
    RecordingEmbedding embedding(engine.calls);
    PageServer server(engine, new PageWire(hostEnd), QString::fromLatin1(kAgent), {}, &embedding);
    bool appGone = false;
    server.onAppGone = [&] { appGone = true; };
    PageWire app(appEnd);
    std::vector<PageMessage> heard;
    app.onMessage = [&](const PageMessage& message) { heard.push_back(message); };
    auto send = [&](Kind kind, quint32 page, auto&&... set) {
        PageMessage message;
        message.kind = kind;
        message.page = page;
        (set(message), ...);
        app.send(message);
    };

    send(Kind::CreatePage, 1);
    ASSERT_TRUE(waitUntil([&] { return server.pageCount() == 1; }));
    EXPECT_EQ(engine.lastParent, &embedding.holder);
    send(Kind::Plug, 1, [](PageMessage& m) { m.window = 42; });
    send(Kind::Resize, 1, [](PageMessage& m) { m.rect = QRect(0, 0, 640, 480); });
    send(Kind::SetBlocked, 1, [](PageMessage& m) { m.flag = true; });
    send(Kind::SetWindowHints, 1, [](PageMessage& m) { m.flag = true; });
    send(Kind::Plug, 9, [](PageMessage& m) { m.window = 43; }); // no such page
    send(Kind::DestroyPage, 1);
    send(Kind::CreatePage, 2);
    ASSERT_TRUE(waitUntil([&] { return engine.calls.count(QStringLiteral("createPage direct")) == 2; }));
    engine.refuse = true;
    send(Kind::CreatePage, 3);
    ASSERT_TRUE(waitUntil([&] { return engine.calls.contains(QStringLiteral("gone 3")); }));
    send(Kind::Quit, 0);
    ASSERT_TRUE(waitUntil([&] { return appGone; }));
    EXPECT_TRUE(waitUntil([&] { return !app.isOpen(); }));
    EXPECT_EQ(server.pageCount(), 0);

    const QStringList expected{QStringLiteral("holder 1"),
                               QStringLiteral("createPage direct"),
                               QStringLiteral("call %1 1 42 0 0").arg(int(Kind::Plug)),
                               QStringLiteral("call %1 1 0 640 0").arg(int(Kind::Resize)),
                               QStringLiteral("call %1 1 0 0 1").arg(int(Kind::SetBlocked)),
                               QStringLiteral("call %1 1 0 0 1").arg(int(Kind::SetWindowHints)),
                               QStringLiteral("going 1"),
                               QStringLiteral("destroyed"),
                               QStringLiteral("gone 1"),
                               QStringLiteral("holder 2"),
                               QStringLiteral("createPage direct"),
                               QStringLiteral("holder 3"),
                               QStringLiteral("createPage direct"),
                               QStringLiteral("gone 3"),
                               QStringLiteral("going 2"),
                               QStringLiteral("destroyed"),
                               QStringLiteral("gone 2")};
    EXPECT_EQ(engine.calls.join('\n').toStdString(), expected.join('\n').toStdString());
    // The page the engine could not make: the app learns its load failed.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front().kind, Kind::EngineUp);
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](const PageMessage& m) {
        return m.kind == Kind::LoadFinished && m.page == 3 && !m.flag;
    }));
}

// The engine process's embedding as the page's window calls reach it.
class WindowCalls final : public PageEmbedding {
public:
    QWidget* holderFor(quint32) override { return &holder; }
    void windowCall(quint32 page, const PageMessage& call) override {
        EXPECT_EQ(page, 1u);
        calls.push_back(call);
    }
    void pageGoing(quint32) override {}
    void pageGone(quint32) override {}

    // The calls of that kind so far.
    std::vector<PageMessage> of(PageMessage::Kind kind) const {
        std::vector<PageMessage> found;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                     [&](const PageMessage& m) { return m.kind == kind; });
        return found;
    }

    std::vector<PageMessage> calls;
    QWidget holder;
};

// One remote page shown in a window of the app between two fields, over a real connection to a
// page server, the simulated desktop taking what the app tells the page's own window.
class RemotePageWindowTest : public ::testing::Test {
protected:
    using Kind = PageMessage::Kind;

    void SetUp() override {
        const auto [app, host] = socketPair();
        server = std::make_unique<PageServer>(engine, new PageWire(host), QString::fromLatin1(kAgent),
                                              PageServer::CookieDomains{}, &embedding);
        remote = std::make_unique<RemoteEngine>(app);
        remote->setEmbedding(desktop);
        remote->onLost = [this] { lost = true; };
        page = remote->createPage(false, {}, &window);
        area = qobject_cast<PageArea*>(page->widget());
        ASSERT_NE(area, nullptr);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(area, 1);
        layout->addWidget(after);
        QWidget::setTabOrder(before, area);
        QWidget::setTabOrder(area, after);
        window.setGeometry(100, 80, 400, 300);
        ASSERT_TRUE(waitUntil([this] { return server->pageCount() == 1; }));
    }

    void showActive() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(waitUntil([this] { return window.isActiveWindow(); }));
    }
    // What the host would send about the page.
    void fromHost(Kind kind, quint64 windowNumber = 0, bool flag = false) {
        PageMessage event;
        event.kind = kind;
        event.window = windowNumber;
        event.flag = flag;
        server->sendPageEvent(1, event);
    }
    // Waits until the host has had `count` calls of the kind; the last one.
    PageMessage waitForCall(Kind kind, std::size_t count) {
        EXPECT_TRUE(waitUntil([&] { return embedding.of(kind).size() >= count; }))
            << "calls of kind " << int(kind) << ": " << embedding.of(kind).size() << " of " << count;
        const auto found = embedding.of(kind);
        return found.size() >= count ? found[count - 1] : PageMessage{};
    }
    QStringList heard(WindowNumber client) const { return desktop->received(client); }

    RecordingEngine engine;
    WindowCalls embedding;
    std::unique_ptr<PageServer> server;
    std::shared_ptr<sim::SimEmbeddedClient> desktop = std::make_shared<sim::SimEmbeddedClient>();
    std::unique_ptr<RemoteEngine> remote;
    bool lost = false;
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    QLineEdit* after = new QLineEdit(&window);
    std::unique_ptr<BrowserPage> page;
    PageArea* area = nullptr;
};

// The host learns the slot its view goes into at once, with the slot's size as it changes, and
// where the window around it is and whether it stays above others whenever that changes.
TEST_F(RemotePageWindowTest, TheHostHearsOfTheSlotItsSizeAndTheWindowAroundIt) {
    const PageMessage plug = waitForCall(Kind::Plug, 1);
    EXPECT_EQ(plug.window, quint64(area->slotWindow()));
    EXPECT_NE(plug.window, 0u);
    EXPECT_EQ(waitForCall(Kind::Resize, 1).rect, QRect(QPoint(), area->size()));
    EXPECT_TRUE(embedding.of(Kind::SetWindowHints).empty()) << "the window is not shown yet";

    showActive();
    // The layout gives the area its size as the window shows.
    ASSERT_TRUE(waitUntil([&] {
        const auto sizes = embedding.of(Kind::Resize);
        return sizes.back().rect == QRect(QPoint(), area->size()) && area->width() > 300;
    }));
    const qreal scale = window.devicePixelRatioF();
    auto expectHints = [&](const char* change) {
        SCOPED_TRACE(change);
        const QRect frame(window.frameGeometry().topLeft() * scale, window.frameGeometry().size() * scale);
        const bool above = window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(waitUntil([&] {
            const auto hints = embedding.of(Kind::SetWindowHints);
            return !hints.empty() && hints.back().rect == frame && hints.back().flag == above &&
                   hints.back().window == quint64(window.internalWinId());
        })) << "the window is at "
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
            << (above ? ", kept above" : "");
    };
    expectHints("shown");
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"moved", [&] { window.move(300, 200); }},
        {"resized", [&] { window.resize(520, 380); }},
        {"kept above others",
         [&] {
             window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
             window.show();
         }},
        {"no longer kept above",
         [&] {
             window.setWindowFlag(Qt::WindowStaysOnTopHint, false);
             window.show();
         }},
    };
    for (const auto& c : changes) {
        c.change();
        expectHints(c.name);
    }
    EXPECT_EQ(embedding.of(Kind::Resize).back().rect, QRect(QPoint(), area->size()));
    // The toolkit makes the window's native windows anew as the level changes: the view goes
    // into the slot's new one.
    EXPECT_EQ(embedding.of(Kind::Plug).back().window, quint64(area->slotWindow()));
}

// The host's reports about its view: the page's window (made anew now and then) is embedded and
// hears the keyboard's state as it stands; a press in the page gives it the keyboard; Tab out of
// the page moves the keyboard on. Numbers no window has are not taken for one.
TEST_F(RemotePageWindowTest, ThePagesWindowPressesAndTabOutMoveTheKeyboard) {
    showActive();
    before->setFocus();
    const WindowNumber first = desktop->createForeignWindow();
    const WindowNumber renewed = desktop->createForeignWindow();
    const QString embedded = QStringLiteral("embedded in %1").arg(area->slotWindow());
    const QString firstIn = "1: " + embedded, renewedIn = "2: " + embedded;
    const QStringList renewedTold{renewedIn, "2: window activate", "2: focus in"};
    // What each window hears after the step: "1: ..." the first, "2: ..." the one made anew.
    const struct {
        const char* name;
        Kind kind;
        quint64 window;
        bool forward;
        QWidget* focused;
        WindowNumber client; // the page's window as the area holds it after
        QStringList hears;
    } steps[] = {
        {"the page's window", Kind::PageWindow, first, false, before, first, {firstIn, "1: window activate"}},
        {"a press in the page", Kind::Pressed, 0, false, area, first, {"1: focus in"}},
        {"Tab out of the last field", Kind::TabOut, 0, true, after, first, {"1: focus out"}},
        {"a late Tab out while a field has the keyboard", Kind::TabOut, 0, false, after, first, {}},
        {"a press again", Kind::Pressed, 0, false, area, first, {"1: focus in"}},
        {"its window made anew", Kind::PageWindow, renewed, false, area, renewed, renewedTold},
        {"Shift+Tab out of the first field", Kind::TabOut, 0, false, before, renewed, {"2: focus out"}},
        {"no window (0)", Kind::PageWindow, 0, false, before, renewed, {}},
        {"the pointer root (1)", Kind::PageWindow, 1, false, before, renewed, {}},
        {"beyond any window number", Kind::PageWindow, quint64(first) << 32, false, before, renewed, {}},
    };
    QStringList expected;
    auto heardBoth = [&] {
        QStringList both;
        for (const QString& line : heard(first))
            both << "1: " + line;
        for (const QString& line : heard(renewed))
            both << "2: " + line;
        return both;
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        expected << step.hears;
        fromHost(step.kind, step.window, step.forward);
        // A question after it: once answered, the event before it has been handled.
        bool answered = false;
        page->clearSiteData([](const QString&) { return false; }, [&] { answered = true; });
        ASSERT_TRUE(waitUntil([&] { return bool(engine.last->siteDone); }));
        std::exchange(engine.last->siteDone, {})();
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        EXPECT_EQ(QApplication::focusWidget(), step.focused);
        EXPECT_EQ(area->client(), step.client);
        QStringList sorted = expected;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const QString& a, const QString& b) { return a[0] < b[0]; });
        EXPECT_EQ(heardBoth().join(", ").toStdString(), sorted.join(", ").toStdString());
    }
}

// The toolkit makes the slot's native window anew (as the window's level changes): the host puts
// the page's window into the new slot, and that window is told it is embedded there and then,
// as a newly embedded one, whether the window is active and whether it holds the keyboard.
TEST_F(RemotePageWindowTest, APagesWindowMovedIntoANewSlotHearsItIsEmbeddedThereAndTheKeyboardAsItStands) {
    showActive();
    const WindowNumber client = desktop->createForeignWindow();
    fromHost(Kind::PageWindow, client);
    ASSERT_TRUE(waitUntil([&] { return area->client() == client; }));
    const struct {
        const char* name;
        QWidget* focused;
    } rows[] = {{"the page has the keyboard", area}, {"a field has it", before}, {"the page again", area}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.focused->setFocus();
        const qsizetype mark = heard(client).size();
        const std::size_t plugs = embedding.of(Kind::Plug).size();
        // As the toolkit tells a widget whose native window it made anew.
        QWidget* slotWidget = area->findChild<QWidget*>();
        ASSERT_NE(slotWidget, nullptr);
        QEvent remade(QEvent::WinIdChange);
        QApplication::sendEvent(slotWidget, &remade);
        const WindowNumber slot = area->slotWindow();
        EXPECT_EQ(waitForCall(Kind::Plug, plugs + 1).window, quint64(slot));
        QStringList expected{QStringLiteral("embedded in %1").arg(slot), QStringLiteral("window activate")};
        if (row.focused == area) expected << QStringLiteral("focus in");
        EXPECT_EQ(heard(client).mid(mark).join(", ").toStdString(), expected.join(", ").toStdString());
    }
}

// A drag the page started, over the page, stops our windows taking drops (the desktop's doing);
// they take them again when the host says the drag left or ended, also for a page gone meanwhile,
// and when the engine's process goes mid-drag. The drag coming into the page changes nothing.
TEST_F(RemotePageWindowTest, OurWindowsTakeDropsAgainOnceThePagesDragIsDoneOrTheEngineGoes) {
    const WindowNumber client = desktop->createForeignWindow();
    fromHost(Kind::PageWindow, client);
    ASSERT_TRUE(waitUntil([&] { return area->client() == client; }));
    auto dragged = [&] {
        desktop->clientDragOver(client);
        ASSERT_FALSE(desktop->takesDrops());
    };

    dragged();
    fromHost(Kind::PageDrag, 0, true);
    // Once the window made anew has arrived, the message before it has been handled.
    const WindowNumber renewed = desktop->createForeignWindow();
    fromHost(Kind::PageWindow, renewed);
    ASSERT_TRUE(waitUntil([&] { return area->client() == renewed; }));
    EXPECT_FALSE(desktop->takesDrops());
    fromHost(Kind::PageDrag, 0, false);
    EXPECT_TRUE(waitUntil([&] { return desktop->takesDrops(); })) << "the drag left the page";

    // Told without a page (the drag's end is the process's), or for a page already destroyed.
    dragged();
    PageMessage ended;
    ended.kind = Kind::PageDrag;
    server->sendPageEvent(0, ended);
    EXPECT_TRUE(waitUntil([&] { return desktop->takesDrops(); })) << "the drag ended";
    dragged();
    page.reset();
    fromHost(Kind::PageDrag, 0, false);
    EXPECT_TRUE(waitUntil([&] { return desktop->takesDrops(); })) << "the page went";

    dragged();
    server.reset();
    ASSERT_TRUE(waitUntil([&] { return lost; }));
    EXPECT_TRUE(desktop->takesDrops()) << "the engine went";
}

// A modal dialog of the app over the window blocks the page's view in the host until it goes;
// the engine's process going takes the page's window with it: nothing more is sent to it.
TEST_F(RemotePageWindowTest, AModalDialogBlocksThePageAndALostEngineLeavesNoClient) {
    showActive();
    const WindowNumber client = desktop->createForeignWindow();
    fromHost(Kind::PageWindow, client);
    ASSERT_TRUE(waitUntil([&] { return area->client() == client; }));
    area->setFocus();

    auto* dialog = new QDialog(&window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    EXPECT_TRUE(waitForCall(Kind::SetBlocked, 1).flag);
    dialog->reject();
    EXPECT_FALSE(waitForCall(Kind::SetBlocked, 2).flag);

    const qsizetype heardBefore = heard(client).size();
    server.reset();
    ASSERT_TRUE(waitUntil([&] { return lost; }));
    EXPECT_EQ(area->client(), 0u);
    before->setFocus();
    area->setFocus();
    EXPECT_EQ(heard(client).size(), heardBefore) << heard(client).join(", ").toStdString();
    EXPECT_EQ(page->widget(), area); // the window keeps its place until it drops the page
}

// Without a desktop there is nothing to embed: the page's widget is a plain one and the host
// hears of no window.
TEST(RemoteEngine, WithoutAnEmbeddingThePagesWidgetIsPlainAndNoWindowIsNamed) {
    const auto [appEnd, hostEnd] = socketPair();
    RecordingEngine engine;
    WindowCalls embedding;
    PageServer server(engine, new PageWire(hostEnd), QString::fromLatin1(kAgent), {}, &embedding);
    RemoteEngine remote(appEnd);
    QWidget window;
    auto page = remote.createPage(false, {}, &window);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(qobject_cast<PageArea*>(page->widget()), nullptr);
    EXPECT_EQ(page->widget()->parentWidget(), &window);
    page->load(QUrl("https://example.com/"));
    window.show();
    ASSERT_TRUE(waitUntil([&] { return engine.calls.size() == 2; }));
    EXPECT_TRUE(embedding.calls.empty());
}

} // namespace
// An engine's modal dialog (a script's alert) runs an event loop inside the engine's own work
// for a page. The app destroying the page meanwhile, or going, does not destroy it under that
// work: the embedding hears it is going (and closes the dialog; here the loop ends on that), and
// the page goes once the dialog's loop has returned.
TEST(PageServer, APageGoesOnlyOnceItsDialogsLoopHasReturned) {
    using Kind = PageMessage::Kind;
    for (const Kind ending : {Kind::DestroyPage, Kind::Quit}) {
        SCOPED_TRACE(int(ending));
        const auto [appEnd, hostEnd] = socketPair();
        RecordingEngine engine;
        RecordingEmbedding embedding(engine.calls);
        PageServer server(engine, new PageWire(hostEnd), QString::fromLatin1(kAgent), {}, &embedding);
        PageWire app(appEnd);
        auto send = [&](Kind kind) {
            PageMessage message;
            message.kind = kind;
            message.page = kind == Kind::Quit ? 0 : 1;
            message.url = QUrl(QStringLiteral("https://example.com/"));
            app.send(message);
        };
        // The page shows its dialog on a later turn, as the engine does; the app ends it meanwhile.
        engine.onCreated = [&](RecordingPage& page) {
            page.onLoad = [&](const QUrl&) {
                QTimer::singleShot(0, &server, [&] {
                    send(ending);
                    QEventLoop dialog;
                    QTimer answer;
                    QObject::connect(&answer, &QTimer::timeout, &dialog, [&] {
                        if (engine.calls.contains(QStringLiteral("going 1"))) dialog.quit();
                    });
                    answer.start(1);
                    dialog.exec();
                    page.calls << QStringLiteral("dialog returned");
                });
            };
        };
        send(Kind::CreatePage);
        send(Kind::Load);
        ASSERT_TRUE(waitUntil([&] { return engine.calls.contains(QStringLiteral("gone 1")); }))
            << engine.calls.join(", ").toStdString();
        EXPECT_EQ(engine.calls, (QStringList{"holder 1", "createPage direct", "load https://example.com/",
                                             "going 1", "dialog returned", "destroyed", "gone 1"}));
    }
}

} // namespace vl
