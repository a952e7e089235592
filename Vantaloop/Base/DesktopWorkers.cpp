#include "Base/DesktopWorkers.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <memory>
#include <mutex>
#include <vector>

namespace vl::desktopworkers {

namespace {

std::mutex poolsMutex;

std::vector<std::unique_ptr<QThreadPool>>& pools() {
    static std::vector<std::unique_ptr<QThreadPool>> held;
    return held;
}

void finishSerialPools() {
    std::vector<QThreadPool*> toFinish;
    {
        std::lock_guard lock(poolsMutex);
        for (const auto& pool : pools())
            toFinish.push_back(pool.get());
    }
    for (QThreadPool* pool : toFinish) {
        pool->clear();
        pool->waitForDone();
    }
}

QThreadPool& writingPool() {
    // Never destroyed: finishAll() empties it, and nothing may queue a write after the statics go.
    static QThreadPool* pool = new QThreadPool;
    return *pool;
}

} // namespace

QThreadPool& newSerialPool() {
    std::lock_guard lock(poolsMutex);
    // A job may paint with the application's painter: the pools end while the application is
    // still whole, not when static objects go at the process's exit.
    if (pools().empty()) qAddPostRoutine(&finishSerialPools);
    auto& pool = *pools().emplace_back(std::make_unique<QThreadPool>());
    pool.setMaxThreadCount(1);
    return pool;
}

void startWriting(std::function<void()> job) {
    writingPool().start(std::move(job));
}

void finishWrites() {
    writingPool().waitForDone();
}

void finishAll() {
    finishSerialPools();
    // A long session leaves reads queued behind each other (icons, window lists, application
    // scans): what they would answer is not wanted any more.
    QThreadPool::globalInstance()->clear();
    QThreadPool::globalInstance()->waitForDone();
    writingPool().waitForDone();
}

} // namespace vl::desktopworkers
