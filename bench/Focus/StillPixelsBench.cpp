// A screen's picture packed as an opaque overlay comes to rest, and inflated when a change draws
// from it again (1920x1080): the time of each, on one thread as the worker runs them, and what the
// packed picture keeps of the 8 MB. Two screens: windows of text over a flat background, and a
// photograph's smooth colours with the grain of a camera over the whole screen (little windows
// cover; the worst case for packing). Left out: the worker's queue and the frame drawn after.
#include "Focus/StillPixels.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <chrono>

using namespace vl;

namespace {

const QSize kScreen(1920, 1080);

QImage windowsOfText() {
    QImage screen(kScreen, QImage::Format_RGB32);
    screen.fill(QColor(0x20, 0x40, 0x60));
    QPainter painter(&screen);
    const QRect windows[] = {{80, 60, 900, 620}, {700, 300, 1000, 700}, {1300, 80, 560, 400}};
    for (const QRect& window : windows) {
        painter.fillRect(window, Qt::white);
        painter.fillRect(window.x(), window.y(), window.width(), 28, QColor(0xd8, 0xd8, 0xd8));
        painter.setPen(Qt::black);
        for (int line = 0; 40 + 16 * line < window.height(); ++line)
            painter.drawText(window.x() + 8, window.y() + 44 + 16 * line,
                             QStringLiteral("%1: the quick brown fox jumps over the lazy dog, line %2")
                                 .arg(line * 37 % 1000)
                                 .arg(line));
    }
    return screen;
}

QImage photograph() {
    QImage screen(kScreen, QImage::Format_RGB32);
    QRandomGenerator grain(11);
    for (int y = 0; y < screen.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(screen.scanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            const auto level = [&](int base) {
                return std::clamp(base + int(grain.bounded(13)) - 6, 0, 255);
            };
            line[x] = qRgb(level(60 + 120 * x / screen.width()), level(90 + 100 * y / screen.height()),
                           level(140 + 60 * (x + y) / (screen.width() + screen.height())));
        }
    }
    return screen;
}

void BM_StillPackAndInflate(benchmark::State& state) {
    const QImage screen = state.range(0) != 0 ? photograph() : windowsOfText();
    double packMs = 0, inflateMs = 0, keptPercent = 0;
    for (auto _ : state) {
        const StillPixels still(screen);
        const auto start = std::chrono::steady_clock::now();
        still.pack();
        const auto packed = std::chrono::steady_clock::now();
        const QImage back = still.image();
        const auto inflated = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(back.constBits());
        packMs += std::chrono::duration<double, std::milli>(packed - start).count();
        inflateMs += std::chrono::duration<double, std::milli>(inflated - packed).count();
        keptPercent = 100.0 * double(still.heldBytes()) / double(screen.sizeInBytes());
        if (back != screen) state.SkipWithError("the inflated picture differs");
    }
    const double rounds = double(state.iterations());
    state.counters["pack_ms"] = packMs / rounds;
    state.counters["inflate_ms"] = inflateMs / rounds;
    state.counters["kept_percent"] = keptPercent;
}
BENCHMARK(BM_StillPackAndInflate)
    ->ArgName("photograph")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace
