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

void finishAll() {
    finishSerialPools();
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace vl::desktopworkers
