// Processor time the real executable spends while a first run shows its welcome page (the
// turning glow behind the icon). Needs an X display with a window manager (run through
// scripts/with-desktop.sh). VL_BENCH_APP names another build of the executable to measure
// the same way, e.g. an older one to compare with in the same run.
//
// Counted: the app's own user and system time (/proc/<pid>/stat). Not counted: the X server's
// and a compositor's work to show the frames.
#include "support/AppHomeEnvironment.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

// A fresh home: the first run opens onboarding on its welcome page.
struct FirstRunHome {
    QTemporaryDir dir;
    QProcessEnvironment environment() const { return bench::appHomeEnvironment(dir.path()); }
};

// User plus system time of the process so far, in seconds.
double processorSeconds(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name (which may hold blanks) in parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    const double ticks = double(fields[11].toLongLong() + fields[12].toLongLong()); // utime, stime
    return ticks / double(sysconf(_SC_CLK_TCK));
}

void BM_WelcomePageProcessorShare(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs an X display");
        return;
    }
    const QString program = qEnvironmentVariableIsEmpty("VL_BENCH_APP")
                                ? QStringLiteral(VL_BENCH_APP_EXE)
                                : qEnvironmentVariable("VL_BENCH_APP");
    for (auto _ : state) {
        FirstRunHome home;
        QProcess app;
        app.setProcessEnvironment(home.environment());
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(program, {});
        if (!app.waitForStarted(5000)) {
            state.SkipWithError("the app did not start");
            return;
        }
        // Start-up, the first paint and the font and icon caches are done by then.
        QThread::msleep(4000);
        const double before = processorSeconds(app.processId());
        QElapsedTimer wall;
        wall.start();
        QThread::msleep(10000);
        const double after = processorSeconds(app.processId());
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const bool running = app.state() == QProcess::Running;
        ::kill(pid_t(app.processId()), SIGTERM);
        app.waitForFinished(5000);
        if (!running || before < 0 || after < 0) {
            state.SkipWithError("the app ended while measured");
            return;
        }
        state.counters["percent_of_one_core"] = 100.0 * (after - before) / seconds;
    }
}
BENCHMARK(BM_WelcomePageProcessorShare)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
