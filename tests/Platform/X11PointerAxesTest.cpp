/*
 * Checks how raw pointer motion becomes a position in pixels: first the factor from device units
 * to pixels for one axis, then the position reached from the last one, given the axes and the raw
 * values.
 */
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
    // The factor is span / (max - min), so 1920 / 959 is about 2.002. A relative axis, an empty or
    // reversed range or an unknown screen size gives 1, which leaves raw values as they are.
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

TEST(X11PointerAxes, WhereARawMovementTookTheHeldPointer) {
    struct Case {
        const char* name;
        PointerAxes axes;
        QPointF last;
        std::optional<double> x, y;
        QPointF expected;
    };
    const PointerAxes relative;
    const PointerAxes tablet{true, 0, 0, 1920.0 / 32767, 1080.0 / 32767};
    // An absolute axis is scaled, 16383.5 * 1920 / 32767 = 960, and an axis without a value keeps
    // its last coordinate. On a relative device 80, 60 is added to the last position, while 900,
    // 20 is taken as the position itself.
    const Case cases[] = {
        {"relative step", relative, {500, 400}, 6, -4, {506, 396}},
        {"one axis moved", relative, {500, 400}, std::nullopt, 3, {500, 403}},
        {"absolute step on a relative device", relative, {500, 400}, 501, 400, {501, 400}},
        {"absolute jump on a relative device", relative, {500, 400}, 900, 20, {900, 20}},
        {"large relative step", relative, {500, 400}, 80, 60, {580, 460}},
        {"absolute device at mid-range", tablet, {0, 0}, 16383.5, 16383.5, {960, 540}},
        {"absolute device, one axis", tablet, {100, 200}, 32767, std::nullopt, {1920, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF at = pointerAfterRawMotion(c.axes, c.last, c.x, c.y);
        EXPECT_NEAR(at.x(), c.expected.x(), 0.01);
        EXPECT_NEAR(at.y(), c.expected.y(), 0.01);
    }
}
