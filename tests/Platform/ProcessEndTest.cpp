// How the process ends when it cannot go through its usual quit: a termination signal while the
// interface thread is busy, and the X server going away under it.
#include "Base/DesktopWorkers.h"
#include "Base/ExitDeadline.h"
#include "Platform/Linux/TerminationSignals.h"
#include "Platform/X11/DisplayLoss.h"

#include <gtest/gtest.h>

#include <QThreadPool>
#include <QtGlobal>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace vl;
using namespace std::chrono_literals;

namespace {

// The interface thread held by some long work; it never gets back to its event loop.
[[noreturn]] void stayBusy() {
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
    }
    std::_Exit(3);
}

// The holder's last writes say so on stderr, where the test reads them.
void writeStore() {
    std::fputs("store written\n", stderr);
}

} // namespace

// SIGTERM once went unanswered for over 90 s while a huge name was laid out: the signal only
// queued a quit for an event loop that never turned. It now starts the exit deadline itself.
TEST(ProcessEndDeathTest, ATerminationSignalEndsABusyProcessWithinTheDeadlineWithTheStoreWritten) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const ExitDeadline holder(writeStore);
            onTerminationSignal([](int) { std::fputs("quit taken\n", stderr); }, 200ms);
            ::raise(SIGTERM);
            stayBusy();
        },
        ::testing::ExitedWithCode(0), "store written");
}

// Qt ends the process with exit(1) right after it reports a broken X connection, destroying every
// static object while other threads still run. The report ends it first: store written, one line
// logged, exit code 1, from whichever thread says it.
TEST(ProcessEndDeathTest, QtsReportOfABrokenDisplayConnectionEndsTheProcessAtOnceWithCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const ExitDeadline holder(writeStore);
            x11::endCleanlyOnDisplayLoss();
            qWarning("Some other warning passes on");
            qWarning("The X11 connection broke (error 1). Did the X11 server die?");
            std::fputs("went on after the report\n", stderr);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(1), "Some other warning passes on(.|\n)*store written");
}

// After its quit the app ends without the teardown a return from main() runs, and without waiting
// for a desktop read still running (a screen grab at load took 400 ms): the files being written go
// out first, and nothing else the exit would run does.
TEST(ProcessEndDeathTest, AnEndWithoutTeardownFinishesTheWritesAndWaitsForNoRunningRead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("teardown ran\n", stderr); });
            QThreadPool::globalInstance()->start([] { std::this_thread::sleep_for(std::chrono::hours(1)); });
            desktopworkers::startWriting([] {
                std::this_thread::sleep_for(100ms);
                std::fputs("file written\n", stderr);
            });
            ExitDeadline::endWithoutTeardown(0, [] {
                desktopworkers::finishWrites();
                writeStore();
            });
        },
        ::testing::ExitedWithCode(0), "file written\nstore written\n$");
}

// The line for a signal's sender: its command line while it runs; what is left to say when it has
// ended, or when the kernel sent the signal.
TEST(TerminationSignalReport, TheSenderIsNamedWithItsCommandLineWhereItCanBeRead) {
    const QString self = describeTerminationSignal(SIGTERM, ::getpid());
    EXPECT_TRUE(self.startsWith(QStringLiteral("Received SIGTERM from process %1: ").arg(::getpid())))
        << self.toStdString();
    EXPECT_TRUE(self.contains("tests_Platform")) << self.toStdString();
    // A child that has ended and been waited for has no /proc entry left.
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_EQ(
        describeTerminationSignal(SIGINT, child),
        QStringLiteral("Received SIGINT from process %1 (its command line could not be read)").arg(child));
    EXPECT_EQ(describeTerminationSignal(SIGHUP, 0), "Received SIGHUP, not sent by a process");
}
