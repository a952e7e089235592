#include "Components/SettingsWindowHolder.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(SettingsWindowHolder, AFrameIsCentredInsideTheWorkArea) {
    struct Case {
        QRect area;
        QSize size;
        QPoint topLeft;
    };
    const Case cases[] = {
        {{0, 0, 960, 540}, {486, 540}, {237, 0}},
        // As wide as the work area of a monitor whose points start at 960: on it, not a point before.
        {{960, 0, 480, 540}, {480, 337}, {960, 101}},
        {{960, 0, 480, 540}, {479, 338}, {960, 101}},
        {{-1920, 24, 1920, 1056}, {800, 601}, {-1360, 251}},
        // Larger than the area: its top-left corner stays at the area's.
        {{100, 50, 400, 300}, {500, 400}, {100, 50}},
    };
    for (const Case& c : cases) {
        const QRect centred = centredIn(c.area, c.size);
        EXPECT_EQ(centred.topLeft(), c.topLeft) << c.area.x() << "," << c.area.y() << " " << c.size.width();
        EXPECT_EQ(centred.size(), c.size);
    }
}

} // namespace
} // namespace vl
