#include "Services/Handover.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>

using namespace vl;

namespace {

// A new copy played in-process: it connects to the socket it was started with and says what
// its script tells it to.
struct FakeCopy {
    // hangsAfterGo: silent after "go" and deaf to the request to end; only a kill ends it.
    enum class Script { comesUp, exitsAtOnce, silentAfterGo, endsAfterGo, cannotStart, hangsAfterGo };
    Script script = Script::comesUp;
    bool alive = true;
    QStringList arguments;
    QStringList seen; // lines the running copy sent
    std::unique_ptr<QLocalSocket> socket;
    int terminated = 0;
    int killed = 0;

    HandoverServer::Process process() {
        HandoverServer::Process p;
        p.start = [this](const QString&, const QStringList& args) -> std::optional<qint64> {
            arguments = args;
            if (script == Script::cannotStart) return std::nullopt;
            if (script == Script::exitsAtOnce) {
                alive = false;
                return 42;
            }
            socket = std::make_unique<QLocalSocket>();
            QObject::connect(socket.get(), &QLocalSocket::connected, [this] { socket->write("ready\n"); });
            QObject::connect(socket.get(), &QLocalSocket::readyRead, [this] {
                while (socket->canReadLine()) {
                    seen << QString::fromUtf8(socket->readLine()).trimmed();
                    if (script == Script::comesUp) socket->write("up\n");
                    if (script == Script::endsAfterGo) {
                        alive = false;
                        socket->disconnectFromServer();
                    }
                }
            });
            socket->connectToServer(args.value(1));
            return 42;
        };
        p.isAlive = [this](qint64) { return alive; };
        p.terminate = [this](qint64) {
            ++terminated;
            if (script != Script::hangsAfterGo) alive = false;
        };
        p.kill = [this](qint64) {
            ++killed;
            alive = false;
        };
        return p;
    }
};

struct Case {
    const char* name;
    FakeCopy::Script script;
    HandoverServer::Outcome outcome;
    bool released;
    bool needsTimeout;
    friend std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }
};

class HandoverTable : public ::testing::TestWithParam<Case> {};

// The running copy gives up its grabs only to a copy that has started, and quits only for
// one that came up; every other ending leaves it knowing which side of the release it is on.
TEST_P(HandoverTable, OutcomeAndRelease) {
    test::ScopedManualClock clock;
    FakeCopy copy;
    copy.script = GetParam().script;
    int releases = 0;
    HandoverServer server(
        "/opt/app/current/bin/vantaloop", [&] { ++releases; }, copy.process());
    std::optional<HandoverServer::Outcome> outcome;
    QObject::connect(&server, &HandoverServer::finished, [&](HandoverServer::Outcome o) { outcome = o; });
    server.start();
    EXPECT_FALSE(outcome.has_value()) << "never reported inside start()";

    if (GetParam().needsTimeout) {
        ASSERT_TRUE(test::waitUntil([&] { return releases > 0; }));
        clock->advance(HandoverServer::defaultTimeoutSeconds - 0.5);
        QCoreApplication::processEvents();
        EXPECT_FALSE(outcome.has_value()) << "still within its time";
        clock->advance(1);
    } else if (GetParam().script == FakeCopy::Script::exitsAtOnce) {
        clock->advance(0.2); // the liveness poll runs on the clock too
    }
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, GetParam().outcome);
    EXPECT_EQ(releases, GetParam().released ? 1 : 0);
    if (GetParam().script != FakeCopy::Script::cannotStart) {
        EXPECT_EQ(copy.arguments, (QStringList{takeOverArgument, server.socketPath()}));
    }
    if (GetParam().released) {
        EXPECT_EQ(copy.seen.value(0), "go");
    }
    EXPECT_EQ(copy.terminated, GetParam().needsTimeout ? 1 : 0) << "only a copy that overstayed is ended";
}

INSTANTIATE_TEST_SUITE_P(Table, HandoverTable,
                         ::testing::Values(Case{"comesUp", FakeCopy::Script::comesUp,
                                                HandoverServer::Outcome::up, true, false},
                                           Case{"cannotStart", FakeCopy::Script::cannotStart,
                                                HandoverServer::Outcome::notStarted, false, false},
                                           Case{"exitsAtOnce", FakeCopy::Script::exitsAtOnce,
                                                HandoverServer::Outcome::failedBeforeRelease, false, false},
                                           Case{"endsAfterGo", FakeCopy::Script::endsAfterGo,
                                                HandoverServer::Outcome::failedAfterRelease, true, false},
                                           Case{"silentAfterGo", FakeCopy::Script::silentAfterGo,
                                                HandoverServer::Outcome::failedAfterRelease, true, true}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// A copy that hangs after it was told to go holds the grabs and would hold the single-instance
// socket against the copy started again: the failure is reported only once it is killed and gone.
TEST(HandoverHungCopy, IsKilledAfterTheGraceAndReportedOnlyOnceGone) {
    test::ScopedManualClock clock;
    FakeCopy copy;
    copy.script = FakeCopy::Script::hangsAfterGo;
    bool released = false;
    HandoverServer server(
        "/opt/app/current/bin/vantaloop", [&] { released = true; }, copy.process());
    std::optional<HandoverServer::Outcome> outcome;
    QObject::connect(&server, &HandoverServer::finished, [&](HandoverServer::Outcome o) { outcome = o; });
    server.start();
    ASSERT_TRUE(test::waitUntil([&] { return released; }));

    clock->advance(HandoverServer::defaultTimeoutSeconds + 0.5);
    EXPECT_EQ(copy.terminated, 1);
    EXPECT_FALSE(outcome.has_value()) << "reported while the copy still runs";
    clock->advance(HandoverServer::terminateGraceSeconds);
    EXPECT_EQ(copy.killed, 1);
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, HandoverServer::Outcome::failedAfterRelease);
    EXPECT_FALSE(copy.alive);
}

// The same with a real program that ignores SIGTERM: once finished() is reported it is gone.
TEST(HandoverHungCopy, ARealCopyThatIgnoresTheRequestIsGoneWhenReported) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    const QString program = dir.filePath("hangs");
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            QStringLiteral("#!/bin/sh\ntrap '' TERM\necho $$ > '%1'\nexec sleep 60\n").arg(pidFile).toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    HandoverServer server(
        program, [] {}, HandoverServer::systemProcess(), 2.0);
    std::optional<HandoverServer::Outcome> outcome;
    QObject::connect(&server, &HandoverServer::finished, [&](HandoverServer::Outcome o) { outcome = o; });
    server.start();
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 20000));
    EXPECT_EQ(*outcome, HandoverServer::Outcome::failedBeforeRelease);
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly)) << "the program never ran";
    const QByteArray id = pid.readAll().trimmed();
    // Gone, or at most a zombie about to be reaped: it holds nothing any more.
    QFile stat("/proc/" + QString::fromLatin1(id) + "/stat");
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        EXPECT_EQ(text.mid(text.lastIndexOf(')') + 2, 1), "Z") << text.toStdString();
    }
}

TEST(HandoverClient, MadeOnlyForATakeOver) {
    EXPECT_EQ(HandoverClient::fromArguments({"vantaloop"}), nullptr);
    EXPECT_EQ(HandoverClient::fromArguments({"vantaloop", takeOverArgument}), nullptr);
    EXPECT_NE(HandoverClient::fromArguments({"vantaloop", takeOverArgument, "/run/x"}), nullptr);
    // A running copy that never answers: the new one gives up instead of taking the desktop.
    EXPECT_FALSE(HandoverClient("/nonexistent/handover").waitForRelease(200));
}

} // namespace
