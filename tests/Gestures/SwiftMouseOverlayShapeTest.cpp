// The path overlay without a compositor: its window is shaped to the line, and each new point
// sends the desktop only the new piece, never the whole outline again.
#include "Base/SettingsStore.h"
#include "Components/Compositor.h"
#include "Gestures/SwiftMouseOverlayView.h"
#include "Gestures/SwiftMouseOverlayWin.h"
#include "Platform/WindowShape.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QRegion>
#include <QWidget>

using namespace vl;

namespace {

// Records what the overlay asks of the desktop.
class RecordingShape final : public WindowShape {
public:
    struct Call {
        bool fresh;
        std::vector<QRect> rects;
    };
    bool setShape(WindowNumber, const std::vector<QRect>& rects) override {
        calls.push_back({true, rects});
        return true;
    }
    bool addToShape(WindowNumber, const std::vector<QRect>& rects) override {
        calls.push_back({false, rects});
        return true;
    }
    // The shape the desktop ends with.
    QRegion shape() const {
        QRegion region;
        for (const auto& call : calls) {
            if (call.fresh) region = {};
            for (const QRect& r : call.rects)
                region += r;
        }
        return region;
    }
    std::vector<Call> calls;
};

class SwiftMouseOverlayShape : public ::testing::Test {
protected:
    void SetUp() override {
        Compositor::setProbe([] { return false; });
        WindowShape::setShared(recording);
        SettingsStore::shared().setValue("swiftMousePathOpacity", 0.85); // 75 %
    }
    void TearDown() override {
        overlay.hide();
        WindowShape::setShared(nullptr);
        Compositor::setProbe({});
    }
    std::shared_ptr<RecordingShape> recording = std::make_shared<RecordingShape>();
    SwiftMouseOverlayWin overlay;
};

} // namespace

TEST_F(SwiftMouseOverlayShape, EachPointAddsOnlyItsPiece) {
    overlay.show(QPointF(100, 100));
    ASSERT_TRUE(overlay.isShaped());
    ASSERT_EQ(recording->calls.size(), 1u);
    EXPECT_TRUE(recording->calls[0].fresh) << "a new stroke starts from its dot";

    // A long stroke: down, then right, then a diagonal.
    std::vector<QPointF> points;
    for (int i = 1; i <= 60; ++i)
        points.emplace_back(100, 100 + 5 * i);
    for (int i = 1; i <= 60; ++i)
        points.emplace_back(100 + 5 * i, 400);
    for (int i = 1; i <= 60; ++i)
        points.emplace_back(400 + 4 * i, 400 - 3 * i);
    for (const QPointF& p : points)
        overlay.addPoint(p);

    ASSERT_EQ(recording->calls.size(), 1 + points.size());
    std::size_t most = 0;
    for (std::size_t i = 1; i < recording->calls.size(); ++i) {
        EXPECT_FALSE(recording->calls[i].fresh);
        most = std::max(most, recording->calls[i].rects.size());
    }
    // A piece of a few points is a few rectangles, however long the line grew.
    EXPECT_LE(most, 16u);
    // The pieces add up to the line's whole outline.
    EXPECT_EQ(recording->shape(), overlay.view()->outline());
    EXPECT_TRUE(recording->shape().contains(QPoint(100, 250)));
    EXPECT_FALSE(recording->shape().contains(QPoint(300, 250)));

    // The next stroke starts afresh.
    overlay.hide();
    overlay.show(QPointF(600, 100));
    EXPECT_TRUE(recording->calls.back().fresh);
    EXPECT_FALSE(recording->shape().contains(QPoint(100, 250)));
}

TEST_F(SwiftMouseOverlayShape, WithoutPieceByPieceShapingTheWindowMaskIsTheOutline) {
    WindowShape::setShared(nullptr);
    overlay.show(QPointF(100, 100));
    for (int i = 1; i <= 10; ++i)
        overlay.addPoint(QPointF(100 + 5 * i, 100));
    ASSERT_NE(overlay.window(), nullptr);
    EXPECT_EQ(overlay.window()->mask(), overlay.view()->outline());
}
