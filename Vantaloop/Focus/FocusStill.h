#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QRegion>

#include <chrono>
#include <functional>

namespace vl {

struct ScreenPixels;

// The pixels as an image of their own (a null image when there are none).
QImage toImage(const ScreenPixels& pixels);

// The undimmed picture of a screen for an opaque overlay (no compositor). The screen is read
// while an earlier overlay may still cover it with its own dimmed picture: inside `live` (image
// coordinates) the screen shows real pixels and the grab (`part`, standing at `at` in the
// picture) is taken, elsewhere the earlier still stays. Without an earlier still the grab is
// the whole picture; without a grab the earlier still stays as it is.
QImage composeStill(const QImage& part, QPoint at, const QImage& earlier, const QRegion& live);

// The still shrunk and drawn back smoothly: a cheap, even blur.
QImage blurredStill(const QImage& still);

// Screen grabs and blur passes run on a worker thread; `done` gets the image on the main thread,
// unless `context` is gone by then. Tests run the work in place.
namespace FocusStillWork {
void run(std::function<QImage()> work, QObject* context, std::function<void(QImage)> done);
// Jobs asked for whose work has not ended yet, and when the last one before now ended (for the
// benchmarks: how long the worker stays busy).
int pendingJobs();
std::chrono::steady_clock::time_point lastIdle();
using Executor = std::function<void(std::function<void()> work)>;
// An empty executor restores the worker thread.
void setExecutor(Executor executor);
} // namespace FocusStillWork

} // namespace vl
