#include "App/Controller/SingleInstance.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <atomic>
#include <barrier>
#include <thread>

using vl::SingleInstance;

namespace {
void spinUntil(const std::function<bool()>& done) {
    vl::test::waitUntil(done);
}
} // namespace

TEST(SingleInstance, SecondLaunchReachesTheFirstAndOnlyTheFixedMessageCounts) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/app.sock";
    SingleInstance first(path);
    ASSERT_TRUE(first.listen());
    int reopens = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopens; });

    SingleInstance second(path);
    EXPECT_FALSE(second.listen()) << "a live copy already listens";

    QLocalSocket stranger;
    stranger.connectToServer(path);
    ASSERT_TRUE(stranger.waitForConnected(1000));
    stranger.write("quit please\n");
    stranger.flush();
    spinUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; });
    EXPECT_EQ(reopens, 0);

    // notifyRunning blocks, so run the server side while it waits.
    EXPECT_TRUE(second.notifyRunning());
    spinUntil([&] { return reopens == 1; });
    EXPECT_EQ(reopens, 1);
}

TEST(SingleInstance, StaleSocketFileIsTakenOverAndReleaseFreesThePath) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/app.sock";
    {
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance instance(path);
    EXPECT_FALSE(instance.notifyRunning(200));
    ASSERT_TRUE(instance.listen());
    instance.release();
    SingleInstance next(path);
    EXPECT_TRUE(next.listen());
}

// Two copies started in the same instant: exactly one listens, round after round (each looks
// for a listener and takes the socket; without one lock over both, each could remove the
// other's socket file and listen on its own).
TEST(SingleInstance, OfTwoCopiesStartedAtOnceOnlyOneListens) {
    for (int round = 0; round < 20; ++round) {
        QTemporaryDir dir;
        const QString path = dir.path() + "/app.sock";
        std::barrier together(2);
        std::atomic<int> listening = 0;
        const auto start = [&] {
            SingleInstance copy(path); // made, used and ended on its own thread
            together.arrive_and_wait();
            if (copy.listen()) ++listening;
            together.arrive_and_wait(); // both have tried before either lets go
        };
        std::thread a(start), b(start);
        a.join();
        b.join();
        EXPECT_EQ(listening.load(), 1) << "round " << round;
    }
}

// Each display has a socket of its own; the names of one display all give the same one.
TEST(SingleInstance, SocketNameFollowsTheDisplay) {
    const struct {
        const char* display;
        const char* key;
    } cases[] = {
        {":0", "0"},
        {":0.0", "0"},
        {"unix:0.1", "0"},
        {":12", "12"},
        {"localhost:10.0", "localhost-10"},
        {"[::1]:3", "___1_-3"},
        {"../x:1", ".._x-1"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SingleInstance::displayKey(c.display), c.key) << c.display;

    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":0.0");
    const QString first = SingleInstance::defaultSocketPath();
    qputenv("DISPLAY", ":1");
    const QString second = SingleInstance::defaultSocketPath();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.endsWith("-0.sock")) << first.toStdString();
    qputenv("DISPLAY", display);
}
