/*
 * Turns screen pixels into images, merges a new grab into an earlier picture, blurs pictures, and
 * runs such work away from the main thread. A job goes to the serial pool or an installed
 * executor, and its image returns through the main queue. The counters are atomic because workers
 * update them while other threads may read.
 */
#include "Focus/FocusStill.h"

#include "Base/DesktopWorkers.h"
#include "Base/MainQueue.h"
#include "Platform/OverlayStacking.h"

#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace vl {

namespace {

// The still is shrunk by this factor and drawn back smoothly.
constexpr int blurShrink = 12;

QThreadPool& stillPool() {
    static QThreadPool& pool = desktopworkers::newSerialPool(); // grabs and blurs in the order asked
    return pool;
}

std::mutex executorMutex;

std::atomic<int> pending{0};
std::atomic<std::chrono::steady_clock::time_point> idleSince{};
FocusStillWork::Executor& installedExecutor() {
    static FocusStillWork::Executor executor;
    return executor;
}

} // namespace

QImage toImage(const ScreenPixels& pixels) {
    // Rows are tightly packed at 4 bytes a pixel: 1920x1080 needs 8294400 bytes. A shorter buffer
    // would be read past its end.
    if (pixels.isNull() || pixels.data.size() < qsizetype(pixels.size.width()) * pixels.size.height() * 4)
        return {};
    // This QImage only borrows the buffer; copy() lets the result outlive the pixels.
    return QImage(reinterpret_cast<const uchar*>(pixels.data.constData()), pixels.size.width(),
                  pixels.size.height(), pixels.size.width() * 4, QImage::Format_RGB32)
        .copy();
}

QImage composeStill(const QImage& part, QPoint at, const QImage& earlier, const QRegion& live) {
    if (part.isNull()) return earlier;
    if (earlier.isNull()) return part;
    QImage still = earlier.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&still);
    painter.setClipRegion(live);
    painter.drawImage(at, part);
    return still;
}

QImage blurredStill(const QImage& still) {
    if (still.isNull()) return {};
    // 1920x1080 shrinks to 160x90. The minimum of 1 keeps a side under 12 pixels from becoming 0,
    // which would give a null image.
    const QSize small(std::max(1, still.width() / blurShrink), std::max(1, still.height() / blurShrink));
    return still.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(still.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace FocusStillWork {

void run(std::function<QImage()> work, QObject* context, std::function<void(QImage)> done) {
    QPointer<QObject> target(context);
    // Counted before queuing, so waiting jobs are included.
    ++pending;
    auto job = [work = std::move(work), target, done = std::move(done)] {
        QImage image = work();
        if (--pending == 0) idleSince = std::chrono::steady_clock::now();
        // The context is checked on the main thread, just before done runs.
        MainQueue::runOnMain([target, done, image = std::move(image)] {
            if (target) done(image);
        });
    };
    Executor executor;
    {
        // Only the copy is made under the lock; an executor running work in place may then call
        // run() again without deadlock.
        std::lock_guard lock(executorMutex);
        executor = installedExecutor();
    }
    if (executor)
        executor(std::move(job));
    else
        stillPool().start(std::move(job));
}

int pendingJobs() {
    return pending.load();
}

std::chrono::steady_clock::time_point lastIdle() {
    return idleSince.load();
}

void setExecutor(Executor executor) {
    std::lock_guard lock(executorMutex);
    installedExecutor() = std::move(executor);
}

} // namespace FocusStillWork

} // namespace vl
