#include "Platform/Linux/TerminationSignals.h"

#include "Base/ExitDeadline.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

namespace vl {

namespace {
int signalPipe[2] = {-1, -1};
sem_t signalled; // posted from the handler: sem_post is safe there, unlike any lock
std::atomic<long> deadlineMs{0};

void handleSignal(int signal) {
    const char byte = char(signal);
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
    sem_post(&signalled);
}

// Waits for the first signal and starts the deadline, whatever the main thread is doing.
void watchForDeadline() {
    static std::once_flag started;
    std::call_once(started, [] {
        sem_init(&signalled, 0, 0);
        std::thread([] {
            while (sem_wait(&signalled) != 0 && errno == EINTR) {
            }
            const auto bound = std::chrono::milliseconds(deadlineMs.load());
            ExitDeadline::start(bound, QStringLiteral("A termination signal was not followed within %1 s; "
                                                      "the app ends without waiting for the rest of its end")
                                           .arg(double(bound.count()) / 1000.0));
        }).detach();
    });
}
} // namespace

void onTerminationSignal(std::function<void(int)> callback, std::chrono::milliseconds deadline) {
    if (signalPipe[0] < 0) {
        if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    }
    deadlineMs = long(deadline.count());
    watchForDeadline();
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [cb = std::move(callback)] {
        char byte = 0;
        while (::read(signalPipe[0], &byte, 1) == 1)
            cb(int(byte));
    });
    struct sigaction action {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &action, nullptr);
}

} // namespace vl
