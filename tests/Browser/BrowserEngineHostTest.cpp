// The page engine as the browser windows get it: started in a process of its own when the first
// window asks, the windows answered once it is up or has failed, told when it is lost and given
// a new one when they ask again (within a bound), and ended within its bound at quit. The
// process is a stand-in program (FakePageHost); the processes and their connection are real.
#include "Browser/BrowserEngineHost.h"
#include "Base/Debug.h"
#include "Browser/Wire/PageWire.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <signal.h>
#include <unistd.h>

namespace vl {
namespace {

using test::waitUntil;

const QString kFakeHost = QStringLiteral(VL_TEST_FAKE_PAGE_HOST_EXE);

QString logText() {
    QFile log(Debug::logFilePath());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// Gone from the process table: ended and reaped.
bool reaped(qint64 pid) {
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

class BrowserEngineHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        BrowserEngineHost::setHostPath(kFakeHost);
        useMode("normal");
    }
    void TearDown() override {
        qunsetenv("VL_FAKE_PAGE_HOST");
        BrowserEngineHost::setHostPath({});
    }
    // How the stand-in behaves from its next start on (see FakePageHost).
    static void useMode(const char* mode) { qputenv("VL_FAKE_PAGE_HOST", mode); }

    // Asks for the engine as a window does and waits for the answer.
    static bool startedFor(BrowserEngineHost& host, QObject& window) {
        bool answered = false;
        host.whenStarted(&window, [&answered] { answered = true; });
        return waitUntil([&] { return answered; }, 10000);
    }

    // A page made on the engine, loaded: true once the engine's process has answered the load.
    static bool pageServed(BrowserEngine& engine, const QUrl& url) {
        bool finished = false;
        BrowserPage::Events events;
        events.loadFinished = [&finished](bool ok) { finished = ok; };
        const auto page = engine.createPage(false, events, nullptr);
        if (!page) return false;
        page->load(url);
        return waitUntil([&] { return finished; }) && page->url() == url;
    }
};

TEST_F(BrowserEngineHostTest, TheFirstWindowStartsTheEngineInItsOwnProcessWhichServesThePages) {
    BrowserEngineHost host;
    QObject window;
    auto closed = std::make_unique<QObject>();
    int answers = 0;
    int closedAnswers = 0;
    host.whenStarted(&window, [&] { ++answers; });
    host.whenStarted(closed.get(), [&] { ++closedAnswers; });
    closed.reset();
    // Nothing waits on the start: the window is answered from the event loop once it is up.
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(host.isStarted());
    EXPECT_EQ(host.engine(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return answers == 1; }, 10000)) << logText().toStdString();
    EXPECT_EQ(closedAnswers, 0);
    ASSERT_TRUE(host.isStarted());
    ASSERT_NE(host.engine(), nullptr);
    const qint64 pid = host.hostProcessId();
    ASSERT_GT(pid, 0);
    EXPECT_NE(pid, qint64(::getpid()));

    // Its settings are the forwarding proxy of this app and the app's storage folder.
    const ForwardingProxy* proxy = host.forwardingProxy();
    ASSERT_NE(proxy, nullptr);
    const QString storage =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Browser");
    EXPECT_TRUE(logText().contains(
        QStringLiteral("fake host %1: first message kind %2, port %3, storage %4, "
                       "tokens %5|%6")
            .arg(pid)
            .arg(int(PageMessage::Kind::Configure))
            .arg(proxy->port())
            .arg(storage, proxy->token(BrowserRoute::direct), proxy->token(BrowserRoute::proxied))))
        << logText().toStdString();
    EXPECT_TRUE(pageServed(*host.engine(), QUrl("https://example.com/first")));
    // Asked again once up: at once.
    host.whenStarted(&window, [&] { ++answers; });
    EXPECT_EQ(answers, 2);

    // The start's figures, as a benchmark reads them from the log.
    EXPECT_TRUE(waitUntil([] { return logText().contains("main thread held at most "); }));
    EXPECT_TRUE(logText().contains("Browser: page engine started in ")) << logText().toStdString();
    // The engine's libraries are not in this process.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("WebEngine"));
}

TEST_F(BrowserEngineHostTest, AnEngineThatCannotStartAnswersEveryWindowWithoutOneAndSaysWhy) {
    const struct {
        const char* mode;
        QString path;
        const char* why;
    } cases[] = {
        {"normal", QStringLiteral("/nonexistent/vl_page_host"), "it could not be started"},
        {"fail", kFakeHost, "its engine cannot start: no graphics here"},
        {"exit", kFakeHost, "it ended with code 3 before it was up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode + (" " + c.path).toStdString());
        useMode(c.mode);
        BrowserEngineHost::setHostPath(c.path);
        BrowserEngineHost host;
        QObject window;
        ASSERT_TRUE(startedFor(host, window));
        EXPECT_FALSE(host.isStarted());
        EXPECT_EQ(host.engine(), nullptr);
        EXPECT_TRUE(logText().contains(QStringLiteral("the page engine cannot start: ") + c.why))
            << logText().toStdString();
        // A later window is answered at once, and no process is started for it.
        bool answered = false;
        host.whenStarted(&window, [&] { answered = true; });
        EXPECT_TRUE(answered);
        // The host that could not start may still be ending: its end comes as an event.
        EXPECT_TRUE(test::waitUntil([&] { return host.hostProcessId() == 0; }, 10000))
            << host.hostProcessId();
    }
}

// The engine's process dies under open windows: each living window that watches is told once,
// with the engine already gone; the next window that asks gets a new process.
TEST_F(BrowserEngineHostTest, ALostEngineTellsTheWindowsAndTheNextAskStartsItAgain) {
    BrowserEngineHost host;
    QObject first, second;
    auto closed = std::make_unique<QObject>();
    ASSERT_TRUE(startedFor(host, first));
    const qint64 pid = host.hostProcessId();
    ASSERT_GT(pid, 0);

    int firstTold = 0, secondTold = 0, closedTold = 0, replacedTold = 0;
    bool goneWhenTold = false;
    int restarted = 0;
    host.watchLoss(&first, [&] { ++replacedTold; });
    host.watchLoss(&first, [&] {
        ++firstTold;
        goneWhenTold = !host.isStarted() && host.engine() == nullptr;
        // As a window does: its loading view, and the engine asked for again.
        host.whenStarted(&first, [&] { ++restarted; });
    });
    host.watchLoss(&second, [&] { ++secondTold; });
    host.watchLoss(closed.get(), [&] { ++closedTold; });
    closed.reset();

    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return firstTold == 1 && secondTold == 1; })) << logText().toStdString();
    EXPECT_TRUE(goneWhenTold);
    EXPECT_EQ(closedTold + replacedTold, 0);
    EXPECT_TRUE(logText().contains("Browser: the page engine was lost; it starts again"));

    ASSERT_TRUE(waitUntil([&] { return restarted == 1; }, 10000)) << logText().toStdString();
    ASSERT_TRUE(host.isStarted());
    EXPECT_NE(host.hostProcessId(), pid);
    EXPECT_TRUE(reaped(pid));
    ASSERT_NE(host.engine(), nullptr);
    EXPECT_TRUE(pageServed(*host.engine(), QUrl("https://example.com/again")));
    EXPECT_EQ(firstTold + secondTold, 2);
}

// An engine lost again and again is not started again for ever: after the third loss within a
// minute the windows are answered without one until the app starts again.
TEST_F(BrowserEngineHostTest, AnEngineLostThreeTimesWithinAMinuteIsNotStartedAgain) {
    useMode("up-exit"); // says it is up, then ends
    BrowserEngineHost host;
    QObject window;
    int losses = 0;
    int answers = 0;
    host.watchLoss(&window, [&] {
        ++losses;
        host.whenStarted(&window, [&] { ++answers; });
    });
    ASSERT_TRUE(startedFor(host, window));
    ASSERT_TRUE(waitUntil([&] { return losses == BrowserEngineHost::maxLosses; }, 20000))
        << logText().toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("Browser: the page engine was lost %1 times within 60 s; "
                                                  "it is not started again until the app starts again")
                                       .arg(BrowserEngineHost::maxLosses)))
        << logText().toStdString();
    // The window's ask after the last loss was answered at once, without an engine.
    EXPECT_TRUE(waitUntil([&] { return answers == BrowserEngineHost::maxLosses; }));
    EXPECT_FALSE(host.isStarted());
    EXPECT_EQ(host.engine(), nullptr);
    bool answered = false;
    host.whenStarted(&window, [&] { answered = true; });
    EXPECT_TRUE(answered);
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(host.hostProcessId(), 0);
    EXPECT_EQ(losses, BrowserEngineHost::maxLosses);
}

// A process killed before its engine was up (a user's kill while a page loads) is no reason to
// give up on the engine: the windows waiting for it get a new process...
TEST_F(BrowserEngineHostTest, AnEngineKilledBeforeItIsUpStartsAgainForTheWaitingWindows) {
    useMode("stall"); // never says it is up
    BrowserEngineHost host;
    QObject window;
    bool answered = false;
    host.whenStarted(&window, [&] { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return host.hostProcessId() > 0; }, 10000));
    const qint64 pid = host.hostProcessId();
    useMode("normal");
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return answered; }, 10000)) << logText().toStdString();
    ASSERT_TRUE(host.isStarted()) << logText().toStdString();
    EXPECT_NE(host.hostProcessId(), pid);
    EXPECT_TRUE(reaped(pid));
    ASSERT_NE(host.engine(), nullptr);
    EXPECT_TRUE(pageServed(*host.engine(), QUrl("https://example.com/after-a-kill")));
}

// ...but one that dies before it is up at every start is started no more often than a lost one.
TEST_F(BrowserEngineHostTest, AnEngineThatCrashesAtEveryStartIsStartedNoMoreThanTheLossesAllow) {
    useMode("crash"); // killed by a signal once it has read its settings
    const qsizetype logFrom = logText().size();
    BrowserEngineHost host;
    QObject window;
    ASSERT_TRUE(startedFor(host, window));
    EXPECT_FALSE(host.isStarted());
    EXPECT_EQ(host.engine(), nullptr);
    const QString log = logText().mid(logFrom);
    EXPECT_EQ(log.count(QStringLiteral("was ended by signal 9 before it was up")),
              BrowserEngineHost::maxLosses)
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Browser: the page engine was lost %1 times within 60 s")
                                 .arg(BrowserEngineHost::maxLosses)))
        << log.toStdString();
    // Later windows are answered at once, and no process is started for them.
    bool answered = false;
    host.whenStarted(&window, [&] { answered = true; });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(waitUntil([&] { return host.hostProcessId() == 0; }, 10000)) << host.hostProcessId();
}

// At quit the windows close their pages first, with the engine still there; then its process
// is asked to quit and ends, or is killed once its time is up: the quit stays within the bound.
TEST_F(BrowserEngineHostTest, ShutdownClosesTheWindowsThenEndsTheEnginesProcessWithinTheBound) {
    const struct {
        const char* mode;
        bool killed;
    } cases[] = {{"normal", false}, {"hang", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        useMode(c.mode);
        BrowserEngineHost host;
        QObject window;
        ASSERT_TRUE(startedFor(host, window));
        const qint64 pid = host.hostProcessId();
        ASSERT_GT(pid, 0);
        bool ranWithTheEngine = false;
        host.setBeforeShutdown([&] { ranWithTheEngine = host.hostProcessId() == pid; });
        QElapsedTimer quit;
        quit.start();
        host.shutdown();
        // The bound, and the reap of a killed process.
        EXPECT_LT(quit.elapsed(), BrowserEngineHost::hostEndBound.count() + 1500);
        EXPECT_TRUE(ranWithTheEngine);
        EXPECT_TRUE(reaped(pid));
        EXPECT_EQ(logText().contains(QStringLiteral("(pid %1) did not end within").arg(pid)), c.killed);
        EXPECT_EQ(logText().contains(QStringLiteral("(pid %1) ended with code 0 ").arg(pid)), !c.killed);
        // Nothing starts it again.
        bool answered = false;
        host.whenStarted(&window, [&] { answered = true; });
        EXPECT_TRUE(answered);
        EXPECT_EQ(host.engine(), nullptr);
        EXPECT_EQ(host.hostProcessId(), 0);
    }
}

} // namespace
} // namespace vl
