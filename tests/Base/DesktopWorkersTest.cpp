#include "Base/DesktopWorkers.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <thread>

using namespace vl;

namespace {

// The app's end after a long session: reads still waiting on Qt's global pool are dropped (what
// they would answer is wanted by nobody), the running ones finish, and every file-writing job,
// queued ones included, is carried out before the desktop goes.
TEST(DesktopWorkers, TheEndDropsWaitingReadsAndFinishesEveryWrite) {
    QThreadPool& global = *QThreadPool::globalInstance();
    std::atomic<bool> letGo = false;
    std::atomic<int> busy = 0, readsRun = 0, busyDone = 0, writes = 0;
    for (int i = 0; i < global.maxThreadCount(); ++i)
        global.start([&] {
            ++busy;
            while (!letGo)
                QThread::msleep(1);
            ++busyDone;
        });
    ASSERT_TRUE(test::waitUntil([&] { return busy == global.maxThreadCount(); }));
    for (int i = 0; i < 50; ++i)
        global.start([&] { ++readsRun; });
    for (int i = 0; i < 20; ++i)
        desktopworkers::startWriting([&] {
            QThread::msleep(2);
            ++writes;
        });
    std::thread release([&] {
        QThread::msleep(100);
        letGo = true;
    });
    desktopworkers::finishAll();
    release.join();
    EXPECT_EQ(busyDone, global.maxThreadCount()) << "a running job was not waited for";
    EXPECT_EQ(readsRun, 0) << "reads left waiting were run at the end";
    EXPECT_EQ(writes, 20) << "a write was dropped";
}

} // namespace
