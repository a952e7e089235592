// Drawing costs of the kit's pattern fills: the Focus overlay fills a whole screen with the
// grain, and the dot grid redraws only the damaged part of a view.
#include "Components/DotGridView.h"
#include "Components/GrainGradient.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

void BM_GrainGradientFullScreen(benchmark::State& state) {
    const QRectF screen(0, 0, 1920, 1080);
    for (auto _ : state) {
        QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        painter.fillRect(screen, vl::grainGradientStyle(screen, 0.33f));
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_GrainGradientFullScreen)->Unit(benchmark::kMillisecond);

void BM_DotGridPartialRedraw(benchmark::State& state) {
    vl::DotGridView view;
    view.resize(1600, 1000);
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
    const QRect damaged(400, 300, state.range(0), state.range(0));
    for (auto _ : state) {
        view.render(&target, damaged.topLeft(), QRegion(damaged));
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_DotGridPartialRedraw)->Arg(40)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace
