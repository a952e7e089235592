// One step of the moving gradient drawn into a screen's pixels (1920x1080), as the overlay draws
// it into its window at each step, for each texture. Left out: the toolkit's clearing of a
// translucent window before the paint, and sending the pixels to the X server
// (BM_MovingGradientCpu has both).
#include "Focus/FocusFrame.h"

#include <benchmark/benchmark.h>

#include <QImage>

using namespace vl;

namespace {

void BM_MovingGradientStep(benchmark::State& state) {
    FocusFrameRecipe recipe;
    recipe.size = QSize(1920, 1080);
    recipe.look.style = FocusStyle(state.range(0));
    recipe.look.color = FocusColor::dynamicGradient;
    recipe.look.opacity = 0.2;
    recipe.blurTint = QColor(40, 40, 40, 90);
    if (recipe.look.style == FocusStyle::dot) recipe.dot = QColor(128, 128, 128, 32);
    const FocusMovingFrame moving(recipe);
    QImage pixels(recipe.size, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    double phase = 0;
    for (auto _ : state) {
        phase += 0.25;
        moving.drawInto(phase, pixels);
        benchmark::DoNotOptimize(pixels.constBits());
    }
}
BENCHMARK(BM_MovingGradientStep)
    ->ArgName("style")
    ->Arg(int(FocusStyle::dot))
    ->Arg(int(FocusStyle::grain))
    ->Arg(int(FocusStyle::clean))
    ->Unit(benchmark::kMillisecond);

} // namespace
