/*
 * Hands callbacks to the application object's thread through queued Qt calls, or runs them in
 * place when already there.
 */
#include "Base/MainQueue.h"

#include <QCoreApplication>
#include <QThread>

namespace vl::MainQueue {

bool isMainThread() {
    auto* app = QCoreApplication::instance();
    // False without an application object; runOnMain() then goes to async(), which drops the
    // callback.
    return app && QThread::currentThread() == app->thread();
}

void async(std::function<void()> callback) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, std::move(callback), Qt::QueuedConnection);
}

void async(QObject* owner, std::function<void()> callback) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QPointer<QObject> guard(owner);
    QMetaObject::invokeMethod(
        app,
        [guard, cb = std::move(callback)] {
            // Checked when the callback's turn comes, not when it is queued, so an owner destroyed
            // in between is noticed.
            if (guard) cb();
        },
        Qt::QueuedConnection);
}

void runOnMain(std::function<void()> callback) {
    if (isMainThread())
        callback();
    else
        async(std::move(callback));
}

} // namespace vl::MainQueue
