#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace vl::MainQueue {

bool isMainThread();

// Runs the callback on the main thread's event loop, after the current event.
void async(std::function<void()> callback);

// Same, but skipped when the owner has been destroyed by then (a weakly held owner).
void async(QObject* owner, std::function<void()> callback);

// Runs now when already on the main thread, else queues it.
void runOnMain(std::function<void()> callback);

} // namespace vl::MainQueue
