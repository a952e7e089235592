// The page engine's process as the app starts, watches and ends it. The host is a stand-in
// program (FakePageHost) that serves recording pages over the connection it inherits; the
// processes, the socket pair, the signals and the reaping are real.
#include "Browser/PageHostProcess.h"
#include "Base/Debug.h"
#include "Browser/RemoteEngine.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace vl {
namespace {

using test::waitUntil;

const char* const kFakeHost = VL_TEST_FAKE_PAGE_HOST_EXE;
const BrowserEngineConfig kConfig{4242, QStringLiteral("direct-7f3a9c"), QStringLiteral("proxied-91c2e4"),
                                  QStringLiteral("/data/vl/Browser")};

QString logText() {
    QFile log(Debug::logFilePath());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

QByteArray procFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gone from the process table: ended and reaped (a zombie still has its entry).
bool reaped(qint64 pid) {
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Waits, without handling the app's events, until the process has died (it may be reaped).
bool diedUnnoticed(qint64 pid) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        const QByteArray stat = procFile(pid, "stat");
        // The state follows the parenthesised name.
        if (stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z") return true;
        QThread::msleep(1);
    }
    return false;
}

class PageHostProcessTest : public ::testing::Test {
protected:
    void TearDown() override { qunsetenv("VL_FAKE_PAGE_HOST"); }

    // A host started in `mode` (see FakePageHost), with what it reports counted.
    std::unique_ptr<PageHostProcess> startHost(const char* mode,
                                               const QString& path = QString::fromUtf8(kFakeHost)) {
        qputenv("VL_FAKE_PAGE_HOST", mode);
        auto host = std::make_unique<PageHostProcess>(path, kConfig);
        host->onUp = [this] { ++ups; };
        host->onFailed = [this](const QString& why) {
            ++failures;
            failure = why;
        };
        host->onLost = [this] { ++losses; };
        host->start();
        return host;
    }

    // Loads a page through the host's engine: true once the host's engine answered it.
    static bool pageServed(PageHostProcess& host, const QUrl& url) {
        bool finished = false;
        BrowserPage::Events events;
        events.loadFinished = [&finished](bool ok) { finished = ok; };
        const auto page = host.engine()->createPage(false, events, nullptr);
        if (!page) return false;
        page->load(url);
        return waitUntil([&] { return finished; }) && page->url() == url;
    }

    int ups = 0;
    int failures = 0;
    int losses = 0;
    QString failure;
};

TEST_F(PageHostProcessTest, TheSettingsGoOverTheConnectionAloneAndTheHostServesPagesUntilLetGo) {
    // A descriptor the app holds without close-on-exec, as one it inherited from what started it.
    const int inherited = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(inherited, 0);
    auto host = startHost("normal");
    ASSERT_TRUE(waitUntil([&] { return ups == 1; }));
    const qint64 pid = host->processId();
    ASSERT_GT(pid, 0);

    // Its command line names its end of the connection and nothing else.
    const QList<QByteArray> args = procFile(pid, "cmdline").split('\0');
    ASSERT_EQ(args.size(), 4) << procFile(pid, "cmdline").toStdString();
    EXPECT_EQ(args[1], "--fd");
    const QByteArray fd = args[2];
    const QByteArray environment = procFile(pid, "environ");
    ASSERT_FALSE(environment.isEmpty());
    for (const QString& token : {kConfig.directToken, kConfig.proxiedToken}) {
        EXPECT_FALSE(procFile(pid, "cmdline").contains(token.toUtf8()));
        EXPECT_FALSE(environment.contains(token.toUtf8()));
    }
    // The settings were the first message, and that end is the one descriptor it got besides
    // the standard three. What the host says reaches the app's log, marked as the engine's.
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Page engine: fake host %1: first message kind %2, port 4242, "
                                            "storage /data/vl/Browser, tokens direct-7f3a9c|proxied-91c2e4")
                                 .arg(pid)
                                 .arg(int(PageMessage::Kind::Configure))))
        << log.toStdString();
    const QRegularExpression descriptors(QStringLiteral("Page engine: fake host %1: descriptors 0 1 2 %2$")
                                             .arg(pid)
                                             .arg(QString::fromLatin1(fd)),
                                         QRegularExpression::MultilineOption);
    EXPECT_TRUE(log.contains(descriptors)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Page engine: fake host %1: one line only").arg(pid)));

    EXPECT_TRUE(pageServed(*host, QUrl("https://example.com/one")));

    ::close(inherited);

    // Let go, its connection ends: it ends by itself and is reaped, with nothing reported.
    host.reset();
    ASSERT_TRUE(waitUntil([&] { return reaped(pid); }));
    EXPECT_TRUE(
        logText().contains(QStringLiteral("(pid %1) ended with code 0 after the app let it go").arg(pid)));
    EXPECT_EQ(failures + losses, 0);
}

// Let go while it hangs (ignoring its connection's end and SIGTERM), it is killed once its time
// is up, and reaped, while the app goes on.
TEST_F(PageHostProcessTest, AHostLetGoThatDoesNotEndIsKilledAfterTheBoundAndReaped) {
    auto host = startHost("hang");
    ASSERT_TRUE(waitUntil([&] { return ups == 1; }));
    const qint64 pid = host->processId();
    host.reset();
    EXPECT_FALSE(reaped(pid));
    ASSERT_TRUE(waitUntil([&] { return reaped(pid); }, int(PageHostProcess::endBound.count()) + 10000));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("(pid %1) did not end within 3000 ms; it is killed").arg(pid)));
    EXPECT_TRUE(
        log.contains(QStringLiteral("(pid %1) was ended by signal 9 after the app let it go").arg(pid)));
}

TEST_F(PageHostProcessTest, AHostThatDoesNotComeUpIsReportedFailedOnceWithWhy) {
    const struct {
        const char* mode;
        QString path;
        const char* why;
    } cases[] = {
        {"fail", QString::fromUtf8(kFakeHost), "its engine cannot start: no graphics here"},
        {"exit", QString::fromUtf8(kFakeHost), "it ended with code 3 before it was up"},
        {"crash", QString::fromUtf8(kFakeHost), "it was ended by signal 9 before it was up"},
        {"normal", QStringLiteral("/nonexistent/vl_page_host"), "it could not be started"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode + (" " + c.path).toStdString());
        ups = failures = losses = 0;
        auto host = startHost(c.mode, c.path);
        const qint64 pid = host->processId();
        // A call made meanwhile is answered, as failed.
        int answers = 0;
        bool cleared = true;
        host->engine()->clearAllData([&](bool done) {
            ++answers;
            cleared = done;
        });
        ASSERT_TRUE(waitUntil([&] { return failures == 1; }));
        EXPECT_TRUE(failure.contains(QLatin1String(c.why))) << failure.toStdString();
        EXPECT_EQ(host->state(), PageHostProcess::State::failed);
        EXPECT_EQ(answers, 1);
        EXPECT_FALSE(cleared);
        // Whatever else arrives of it (its end, its connection's), nothing more is reported.
        ASSERT_TRUE(waitUntil([&] { return host->processId() == 0 && (pid == 0 || reaped(pid)); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(ups + losses, 0);
    }
}

TEST_F(PageHostProcessTest, AHostThatGoesOnceUpIsLostOnceAfterItsPendingCallsAreAnsweredAndCanStartAgain) {
    const struct {
        const char* mode;
        bool killed; // by the test, once it is up
    } cases[] = {
        {"normal", true},
        {"up-exit", false},  // ends by itself right after saying it is up
        {"up-close", false}, // closes its connection right after, and runs on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ups = failures = losses = 0;
        int answers = 0;
        bool cleared = false;
        int answersWhenLost = -1;
        const auto clearAll = [&](PageHostProcess& host) {
            host.engine()->clearAllData([&](bool done) {
                ++answers;
                cleared = cleared || done;
            });
        };
        auto host = startHost(c.mode);
        const qint64 pid = host->processId();
        host->onLost = [&] {
            ++losses;
            answersWhenLost = answers;
        };
        // A call made before it goes is answered (as failed) before the loss is reported.
        clearAll(*host);
        if (c.killed) {
            ASSERT_TRUE(waitUntil([&] { return ups == 1; }));
            ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
            // So is one made after it died, before the app has heard of it.
            ASSERT_TRUE(diedUnnoticed(pid));
            clearAll(*host);
        }
        ASSERT_TRUE(waitUntil([&] { return losses == 1; }));
        EXPECT_EQ(ups, 1);
        EXPECT_EQ(answersWhenLost, c.killed ? 2 : 1);
        EXPECT_FALSE(cleared);
        EXPECT_EQ(host->state(), PageHostProcess::State::lost);
        if (c.killed) {
            ASSERT_TRUE(waitUntil([&] { return reaped(pid); }));
            EXPECT_TRUE(logText().contains(QStringLiteral("(pid %1) was ended by signal 9").arg(pid)));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(losses, 1);
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(answers, answersWhenLost);

        // Asked again, a new host comes up and serves.
        qputenv("VL_FAKE_PAGE_HOST", "normal");
        host->start();
        ASSERT_TRUE(waitUntil([&] { return ups == 2; }));
        EXPECT_NE(host->processId(), pid);
        EXPECT_TRUE(pageServed(*host, QUrl("https://example.com/again")));
        EXPECT_EQ(losses + failures, 1);
    }
}

TEST_F(PageHostProcessTest, AtQuitTheHostEndsWithinTheBoundOrIsKilledAndIsReaped) {
    using std::chrono::milliseconds;
    const struct {
        const char* mode;
        milliseconds bound; // the wait returns as soon as the host has ended
        bool killed;
    } cases[] = {{"normal", milliseconds(20000), false}, {"hang", milliseconds(500), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ups = failures = losses = 0;
        auto host = startHost(c.mode);
        ASSERT_TRUE(waitUntil([&] { return ups == 1; }));
        const qint64 pid = host->processId();
        host->shutdown(c.bound);
        // The wait has reaped it already.
        EXPECT_TRUE(reaped(pid));
        const QString log = logText();
        EXPECT_EQ(log.contains(
                      QStringLiteral("(pid %1) did not end within %2 ms of being asked to quit; it is killed")
                          .arg(pid)
                          .arg(c.bound.count())),
                  c.killed);
        EXPECT_EQ(log.contains(QStringLiteral("(pid %1) ended with code 0 ").arg(pid)), !c.killed);
        EXPECT_EQ(host->state(), PageHostProcess::State::shutDown);
        QCoreApplication::processEvents();
        EXPECT_EQ(failures + losses, 0);
    }
}

} // namespace
} // namespace vl
