#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace vl {

// Bounds the last stretch of the app's end, which runs code that is not ours (libraries'
// teardown, partly from the application object's destructor) and which must not keep the
// process alive for ever once everything of ours is done. main() holds one for the life of
// its application object. A deadline started while it is held ends the process with exit code
// 0 when it passes before the holder goes: it first runs the holder's `beforeEnding` (what is
// still queued for the disk goes out) and logs the message. Without a holder (a copy that
// never started, tests) starting does nothing.
class ExitDeadline {
public:
    explicit ExitDeadline(std::function<void()> beforeEnding = {});
    // The end went through in time: a running deadline stops at once.
    ~ExitDeadline();
    ExitDeadline(const ExitDeadline&) = delete;
    ExitDeadline& operator=(const ExitDeadline&) = delete;

    // Starts the deadline unless one runs already or nothing holds one.
    static void start(std::chrono::milliseconds bound, const QString& message);
    // Ends the process now with `code`, from any thread, as a passed deadline does (the holder's
    // `beforeEnding` first, then the message logged), for an end that cannot wait (the display
    // went away). Without a holder only the message is logged before the end.
    [[noreturn]] static void endNow(int code, const QString& message);
    // Ends the process now with `code` once `finish` has run, skipping what a return from main()
    // would still do (the remaining destructors, the libraries unloaded): for an end whose every
    // write `finish` makes. Logs nothing; a deadline passing meanwhile waits for it.
    [[noreturn]] static void endWithoutTeardown(int code, const std::function<void()>& finish);
    // What ends the process when a deadline passes (tests); by default it ends at once.
    static void setEnding(std::function<void()> ending);
};

} // namespace vl
