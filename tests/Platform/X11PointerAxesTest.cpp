#include "Platform/X11/X11PointerAxes.h"

#include <gtest/gtest.h>

using namespace vl::x11;

TEST(X11PointerAxes, PixelsPerUnitOfAnAxis) {
    struct Case {
        const char* name;
        bool absolute;
        double min, max, span;
        double expected;
    };
    const Case cases[] = {
        {"relative: already pixels", false, -1, -1, 1920, 1},
        {"virtual machine pointer, 0..32767 over 1920", true, 0, 32767, 1920, 1920.0 / 32767},
        {"tablet, 0..65535 over 1080", true, 0, 65535, 1080, 1080.0 / 65535},
        {"range smaller than the screen", true, 0, 959, 1920, 1920.0 / 959},
        {"no range reported", true, 0, 0, 1920, 1},
        {"reversed range", true, 10, 0, 1920, 1},
        {"screen size unknown", true, 0, 32767, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(pixelsPerUnit(c.absolute, c.min, c.max, c.span), c.expected);
    }
    // Six pixels of travel on a virtual machine's pointer are about a hundred units, not six.
    EXPECT_NEAR(6 / pixelsPerUnit(true, 0, 32767, 1920), 102, 1);
}
