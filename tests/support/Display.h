#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

// Display tests run on the shared Xvfb + openbox desktop that scripts/with-desktop.sh starts.
#define VL_REQUIRE_DISPLAY()                                                                                 \
    do {                                                                                                     \
        const char* display = std::getenv("DISPLAY");                                                        \
        if (!display || !*display) GTEST_SKIP() << "no X display (run through scripts/test.sh)";             \
    } while (0)
