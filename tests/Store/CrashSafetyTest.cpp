// A child process writes links until it is killed with SIGKILL at a random point; every
// write it reported complete must be there, whole, and the file must pass its check.
#include "StoreTestSupport.h"

#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <unistd.h>

using namespace vl;
using namespace vl::test;

namespace {

constexpr const char* kChildDbVariable = "VL_STORE_CRASH_CHILD_DB";
constexpr const char* kChildRoundVariable = "VL_STORE_CRASH_CHILD_ROUND";
// Set to a seed printed by an earlier run to replay its kill points.
constexpr const char* kSeedVariable = "VL_STORE_CRASH_SEED";

QByteArray iconFor(const QString& address) {
    return address.toUtf8().repeated(40);
}

void report(const QString& address) {
    const QByteArray line = "done " + address.toUtf8() + "\n";
    (void)::write(STDOUT_FILENO, line.constData(), static_cast<size_t>(line.size()));
}

} // namespace

// Runs only as the child of the crash test: writes web links with icons (one transaction
// each) and reorders them, reporting each link once its write has completed.
TEST(StoreCrashChild, WritesLinksUntilKilled) {
    const QByteArray path = qgetenv(kChildDbVariable);
    if (path.isEmpty()) GTEST_SKIP() << "runs only as the crash test's child";
    const QByteArray round = qgetenv(kChildRoundVariable);
    DatabaseManager store(QString::fromUtf8(path));
    QList<LinkOrderChange> order;
    std::function<void(int)> write = [&](int i) {
        const QString address = QString("https://r%1-%2.test").arg(QString::fromUtf8(round)).arg(i);
        store.insertWebLink(address, 1, i, "Title " + address, i % 2 == 0, false, iconFor(address),
                            [&, address, i](qint64 id) {
                                if (id > 0) report(address);
                                order.prepend({address, 1, 0});
                                for (int n = 0; n < order.size(); ++n)
                                    order[n].orderIndex = n;
                                if (order.size() > 50) order.removeLast();
                                store.updateLinkOrders(order);
                                write(i + 1);
                            });
    };
    write(0);
    QEventLoop().exec();
}

TEST(StoreCrashSafety, KilledWritersNeverLoseReportedWritesOrLeaveHalfOfOne) {
    StoreFixture fixture;
    QSet<QString> reported;
    bool replay = false;
    const quint32 given = qgetenv(kSeedVariable).toUInt(&replay);
    const quint32 seed = replay ? given : QRandomGenerator::system()->generate();
    QRandomGenerator random(seed);
    std::cout << "kill points from seed " << seed << " (replay with " << kSeedVariable << "=" << seed << ")"
              << std::endl;
    SCOPED_TRACE(testing::Message() << kSeedVariable << "=" << seed);
    for (int round = 0; round < 20; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildDbVariable, fixture.path());
        env.insert(kChildRoundVariable, QString::number(round));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=StoreCrashChild.WritesLinksUntilKilled"});
        ASSERT_TRUE(child.waitForStarted(5000));

        // Some rounds die while opening the file, the rest after a random number of writes.
        const int target = random.bounded(0, 40);
        QByteArray output;
        if (target == 0) {
            QThread::msleep(random.bounded(5, 120));
        } else {
            while (output.count("done ") < target && child.state() == QProcess::Running)
                if (child.waitForReadyRead(5000)) output += child.readAllStandardOutput();
            QThread::usleep(random.bounded(0, 3000));
        }
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(5000));
        output += child.readAllStandardOutput();
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith("done ")) reported.insert(QString::fromUtf8(line.mid(5)));

        auto db = fixture.raw();
        ASSERT_EQ(db.text("PRAGMA integrity_check"), QString("ok")) << "round " << round;
    }
    ASSERT_FALSE(reported.isEmpty());

    DatabaseManager store(fixture.path());
    settle(store);
    EXPECT_EQ(store.openProblem(), OpenProblem::none);
    QHash<QString, LinkTable> byPath;
    for (const auto& link : store.links())
        byPath.insert(link.path, link);
    for (const QString& address : reported) {
        ASSERT_TRUE(byPath.contains(address)) << address.toStdString();
        EXPECT_EQ(byPath[address].title, "Title " + address);
        EXPECT_EQ(store.getLinkIcon(byPath[address].id), iconFor(address)) << address.toStdString();
    }
    // No link without its icon: each insert and its icon were one transaction.
    EXPECT_EQ(RawDb(fixture.path())
                  .number("SELECT COUNT(*) FROM links WHERE id NOT IN (SELECT link_id FROM link_icons)"),
              0);
}
