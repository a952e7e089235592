#pragma once

namespace vl::x11 {

// When the X server goes away under the app, Qt says so and calls exit(1) at once: every static
// object is then destroyed while other threads (the page engine's among them) still run, and the
// process may crash instead of ending. This ends it first, cleanly: what settings and the store
// still hold is written (the exit deadline's holder), one line "the X display went away" is
// logged, and the process ends with exit code 1. Call once, after the application object exists.
void endCleanlyOnDisplayLoss();

} // namespace vl::x11
