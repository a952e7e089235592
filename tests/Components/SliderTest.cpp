#include "Components/CustomSlider.h"
#include "KitTestSupport.h"

#include <cmath>
#include <optional>

namespace vl {
namespace {

struct SnapCase {
    double x, width, lower, upper, step;
    std::optional<double> expected;
};

TEST(CustomSlider, MapsPointerToSnappedValueWithinRange) {
    const SnapCase cases[] = {
        {0, 200, 0, 1, 0.01, 0.0},         // leading edge: lower end
        {200, 200, 0, 1, 0.01, 1.0},       // trailing edge: upper end
        {-50, 200, 0, 1, 0.01, 0.0},       // dragged out to the left
        {900, 200, 0, 1, 0.01, 1.0},       // dragged out to the right
        {374, 1000, 0, 1, 0.01, 0.37},     // 37.4 % rounds down
        {375, 1000, 0, 1, 0.01, 0.38},     // 37.5 % rounds half away from zero
        {1000, 1000, 0, 1, 0.4, 1.0},      // 2.5 steps round to 1.2, kept at the upper end
        {500, 1000, 100, 400, 10, 250.0},  // steps counted from zero
        {3, 1000, 100, 400, 30, 100.0},    // 100.9 snaps to 90, kept at the lower end
        {100, 200, 0, 50, 0, 25.0},        // step 0: no snapping, no division by zero
        {100, 200, 0, 50, -5, 25.0},       // negative step: no snapping
        {100, 0, 0, 1, 0.1, std::nullopt}, // zero width: nothing written
        {100, -10, 0, 1, 0.1, std::nullopt}, {100, 200, 5, 5, 1, 5.0}, // empty range: its lower end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " w=" << c.width << " range=" << c.lower << "..."
                                        << c.upper << " step=" << c.step);
        const auto value = CustomSlider::valueAt(c.x, c.width, c.lower, c.upper, c.step);
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (value) {
            EXPECT_NEAR(*value, *c.expected, 1e-9);
            EXPECT_GE(*value, c.lower);
            EXPECT_LE(*value, std::max(c.lower, c.upper));
        }
    }
}

TEST(CustomSlider, FormattersRoundOrTruncateAsNamed) {
    EXPECT_EQ(CustomSlider::percentFormatter(0.125), "13%");
    EXPECT_EQ(CustomSlider::percentFormatter(0.005), "1%");
    EXPECT_EQ(CustomSlider::percentFormatter(0.0), "0%");
    EXPECT_EQ(CustomSlider::percentFormatter(0.999), "100%");
    EXPECT_EQ(CustomSlider::percentNumberFormatter(0.5), "50");
    EXPECT_EQ(CustomSlider::percentNumberFormatter(0.29), "28");
    EXPECT_EQ(CustomSlider::integerFormatter(12.9), "12");
    EXPECT_EQ(CustomSlider::integerFormatter(100), "100");
}

TEST(CustomSlider, FillAndThumbMeetAtTheEnds) {
    const double w = 216;
    EXPECT_DOUBLE_EQ(CustomSlider::fillWidth(0, w, 0, 1), 0);
    EXPECT_DOUBLE_EQ(CustomSlider::thumbOffset(0, w, 0, 1), 0);
    EXPECT_DOUBLE_EQ(CustomSlider::fillWidth(1, w, 0, 1), 200);
    EXPECT_DOUBLE_EQ(CustomSlider::thumbOffset(1, w, 0, 1), 200);
    // Outside the range: empty fill, or a longer fill with the thumb kept at the trailing edge.
    EXPECT_DOUBLE_EQ(CustomSlider::fillWidth(-1, w, 0, 1), 0);
    EXPECT_GT(CustomSlider::fillWidth(2, w, 0, 1), 200);
    EXPECT_DOUBLE_EQ(CustomSlider::thumbOffset(2, w, 0, 1), 200);
    // An empty range never divides by zero.
    EXPECT_DOUBLE_EQ(CustomSlider::fillWidth(3, w, 3, 3), 0);
    EXPECT_DOUBLE_EQ(CustomSlider::thumbOffset(3, w, 3, 3), 0);
}

TEST(CustomSlider, PressAndDragWriteTheValueOnlyWhileEnabled) {
    CustomSlider slider(0.5, 0, 1, 0.1, CustomSlider::percentFormatter);
    slider.resize(100, CustomSlider::height_);
    std::vector<double> written;
    QObject::connect(&slider, &CustomSlider::valueWritten, [&](double v) { written.push_back(v); });

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(21, 8), QPointF(21, 8), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &press);
    test::sendDrag(&slider, QPointF(500, 8));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_NEAR(written[0], 0.2, 1e-9);
    EXPECT_NEAR(written[1], 1.0, 1e-9);
    EXPECT_NEAR(slider.value(), 1.0, 1e-9);

    slider.setEnabled(false);
    QCoreApplication::sendEvent(&slider, &press);
    EXPECT_EQ(written.size(), 2u);
}

} // namespace
} // namespace vl
