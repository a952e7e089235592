// A still packed while it waits gives back the same pixels, for every copy; one that would not
// get smaller stays as it is.
#include "Focus/StillPixels.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>

using namespace vl;

namespace {

// Checks that packing a StillPixels loses no pixels, reaches every copy and is skipped where it
// would not help. The two pictures are opposites: flat areas with some text, which pack well, and
// random noise, which does not.
QImage desktopLike() {
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x40, 0x60));
    QPainter painter(&image);
    painter.fillRect(40, 30, 300, 200, Qt::white);
    painter.setPen(Qt::black);
    for (int row = 0; row < 12; ++row)
        painter.drawText(50, 50 + 14 * row, QStringLiteral("line %1: some text in a terminal").arg(row));
    return image;
}

QImage noise() {
    QImage image(320, 200, QImage::Format_ARGB32);
    // The fixed seed gives the same noise on every run.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate();
    }
    return image;
}

} // namespace

TEST(StillPixels, PackedItGivesBackTheSamePixelsToEveryCopy) {
    const QImage picture = desktopLike();
    StillPixels still(picture);
    const StillPixels copy = still;
    EXPECT_EQ(still.heldBytes(), picture.sizeInBytes());
    // Packing goes through the copy while the checks look at the first object, so they pass only
    // if both share one set of pixels.
    copy.pack();
    EXPECT_TRUE(still.isPacked());
    // The picture takes 640 x 400 x 4 = 1,024,000 bytes, so the packed form must stay under
    // 102,400.
    EXPECT_LT(still.heldBytes(), picture.sizeInBytes() / 10);
    EXPECT_EQ(still.size(), picture.size());
    EXPECT_EQ(still.image(), picture);
    EXPECT_EQ(copy.image(), picture);
    EXPECT_TRUE(still.isPacked()) << "reading it leaves it packed";
}

TEST(StillPixels, WhatWouldNotGetSmallerAndANullStillStayAsTheyAre) {
    const QImage picture = noise();
    StillPixels still(picture);
    still.pack();
    EXPECT_FALSE(still.isPacked());
    EXPECT_EQ(still.image(), picture);

    // The braces matter: with parentheses this line would declare a function.
    StillPixels none{QImage()};
    none.pack();
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(none.isPacked());
    EXPECT_TRUE(none.image().isNull());
    EXPECT_EQ(none.heldBytes(), 0);
}
