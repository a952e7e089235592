#include "Platform/Linux/ClosedOutput.h"

#include <csignal>

namespace vl {

namespace {
void onBrokenPipe(int) {} // the write that met the closed pipe fails with EPIPE
} // namespace

void keepRunningWhenOutputCloses() {
    struct sigaction action {};
    action.sa_handler = onBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

} // namespace vl
