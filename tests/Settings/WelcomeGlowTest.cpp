#include "Settings/GlowWheel.h"
#include "Settings/WelcomePage.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>

#include <algorithm>
#include <cmath>

using namespace vl;

namespace {

int channelGap(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// The largest change between neighbouring pixels on a circle round the picture's centre.
int largestStepRound(const QImage& picture, double radius) {
    const QPointF centre(picture.width() / 2.0, picture.height() / 2.0);
    const int samples = int(2 * M_PI * radius); // about one pixel apart
    int largest = 0;
    QRgb previous = 0;
    for (int i = 0; i <= samples; ++i) {
        const double theta = 2 * M_PI * i / samples;
        const QRgb here = picture.pixel(int(centre.x() + radius * std::cos(theta)),
                                        int(centre.y() + radius * std::sin(theta)));
        if (i > 0) largest = std::max(largest, channelGap(here, previous));
        previous = here;
    }
    return largest;
}

} // namespace

// The glow as the page shows it over a light and a dark window: its colours turn smoothly round
// the wheel (a wheel laid in 8-bit layers showed spokes, jumps of many levels every few
// degrees), it is there inside, and nothing of it lies beyond its soft edge.
TEST(WelcomeGlowTest, TheWheelTurnsItsColoursSmoothlyAndFadesOutAtItsEdge) {
    for (const QColor background : {QColor(0xf3, 0xf4, 0xf6), QColor(0x1e, 0x1f, 0x22)}) {
        WelcomeGlow glow;
        QPalette palette = glow.palette();
        palette.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xe4));
        glow.setPalette(palette);
        QImage picture(glow.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(background);
        glow.render(&picture, {}, {}, QWidget::DrawChildren);

        // A few levels between neighbours: the wheel's own change near its centre, or on the
        // soft edge a pixel a little further out. Spokes jumped by 9 to 13 levels.
        for (const double radius : {30, 60, 80, 100, 120, 132})
            EXPECT_LE(largestStepRound(picture, radius), 4)
                << "radius " << radius << " on " << background.name().toStdString();

        const QPoint centre(picture.width() / 2, picture.height() / 2);
        EXPECT_GT(channelGap(picture.pixel(centre + QPoint(60, 0)), background.rgb()), 30)
            << "no glow inside";
        for (const QPoint beyond : {QPoint(137, 0), QPoint(0, -137), QPoint(-97, 97), QPoint(159, 159)})
            EXPECT_EQ(picture.pixel(centre + beyond), background.rgb()) << beyond.x() << "," << beyond.y();
    }
}

// Turned clockwise: what stood at the right stands at the bottom after a quarter turn, at the
// left after half a turn, and a turn and a quarter is a quarter turn; at any pixel ratio.
TEST(WelcomeGlowTest, ATurnMovesTheWheelClockwise) {
    for (const qreal ratio : {1.0, 2.0}) {
        GlowWheel wheel(320, ratio, 85, 135, QColor(0x2f, 0x6f, 0xe4));
        const QImage still = wheel.turned(0).copy();
        ASSERT_EQ(still.size(), QSize(320, 320) * ratio);
        EXPECT_EQ(still.devicePixelRatio(), ratio);
        const int c = still.width() / 2, r = int(100 * ratio);
        const QRgb right = still.pixel(c + r, c), left = still.pixel(c - r, c);
        ASSERT_GT(channelGap(right, left), 20) << "the wheel's sides look alike";
        const struct {
            double degrees;
            QPoint rightGoesTo, leftGoesTo;
        } turns[] = {{90, {c, c + r}, {c, c - r}},
                     {180, {c - r, c}, {c + r, c}},
                     {450, {c, c + r}, {c, c - r}},
                     {-90, {c, c - r}, {c, c + r}}};
        for (const auto& turn : turns) {
            const QImage& turned = wheel.turned(turn.degrees);
            EXPECT_LE(channelGap(turned.pixel(turn.rightGoesTo), right), 3)
                << turn.degrees << " at " << ratio;
            EXPECT_LE(channelGap(turned.pixel(turn.leftGoesTo), left), 3) << turn.degrees << " at " << ratio;
        }
    }
}
