// The log rewrites its whole file on each entry; a full 500-line log bounds that cost.
// Text lookups run on every label the interface builds.
#include "Base/Debug.h"
#include "Base/Localization.h"
#include "Services/CacheNet.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdio>

using namespace vl;

static void BM_LogAppendToFullFile(benchmark::State& state) {
    QFile::remove(Debug::logFilePath());
    for (int i = 0; i < Debug::maxLogLines; ++i)
        Debug::appendToLogFile(
            QString("[2026-01-01 00:00:00.000] filler line %1 with some typical text").arg(i));
    for (auto _ : state)
        Debug::appendToLogFile("[2026-01-01 00:00:00.000] Vantaloop 1.0.0");
    QFile::remove(Debug::logFilePath());
}
BENCHMARK(BM_LogAppendToFullFile)->Unit(benchmark::kMicrosecond);

static void BM_LocalizedLookup(benchmark::State& state) {
    localized("vantaloop.config.theme.dark"); // tables load once
    for (auto _ : state)
        benchmark::DoNotOptimize(localized("vantaloop.config.theme.dark"));
}
BENCHMARK(BM_LocalizedLookup);

static void BM_CacheKeyAndLookup(benchmark::State& state) {
    CacheNet net;
    const QString url = QStringLiteral("https://vantaloop.example/vantaloop/vantaloop.json");
    for (auto _ : state)
        benchmark::DoNotOptimize(net.cachedEntry(CacheNet::cacheKey(url)));
}
BENCHMARK(BM_CacheKeyAndLookup);
