#pragma once

namespace vl::x11 {

// When the X server goes away under the app, Qt says so and calls exit(1) at once: every static
// object is then destroyed while other threads (in the page host, the page engine's) still run,
// and the process may crash instead of ending. This ends it first, cleanly: what settings and the store
// still hold is written (the exit deadline's holder), one line "the X display went away" is
// logged, and the process ends with exit code 1. Call once, after the application object exists.
void endCleanlyOnDisplayLoss();
// The same for a process that works for the app (the page host): it ends at once with exit
// code 1 and says nothing, as the app says it for both.
void endQuietlyOnDisplayLoss();

} // namespace vl::x11
