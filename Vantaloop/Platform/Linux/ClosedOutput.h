#pragma once

namespace vl {

// A line written after the reader of our output went away (the terminal closed, the program that
// started us and read our output ended) fails instead of ending the process by SIGPIPE, which left
// the store open and its last writes unfinished. A handler rather than an ignored signal: an
// ignored one would carry over to every program we start, a handler goes back to the default at
// their exec.
void keepRunningWhenOutputCloses();

} // namespace vl
