/*
 * Checks the kit's animation from the bottom up: first the easing curve and the look of each
 * transition as plain functions of a number, then values and widgets that move over time, and last
 * the pixels of drop shadows. The timed tests run on the manual clock of their fixture, where time
 * passes only in advance(), which also runs the events the timers queued. That makes it possible
 * to stop half-way through an animation and read its state. An animation reaches its final value
 * at the end of its duration but reports its arrival on the following frame, so several tests
 * advance a little further than the duration.
 */
#include "Components/Motion.h"
#include "Components/DropShadow.h"
#include "Components/EasedValue.h"
#include "Components/WidgetTransition.h"
#include "KitTestSupport.h"

#include <QPainter>

namespace vl {
namespace {

using motion::Transition;

TEST(Motion, EaseInOutStartsAndEndsSlowlyAndIsSymmetric) {
    // The ends are compared exactly and the middle only closely: an animation has to land on its
    // target itself, while a tiny error on the way is not visible.
    EXPECT_DOUBLE_EQ(motion::easeInOut(0), 0);
    EXPECT_DOUBLE_EQ(motion::easeInOut(1), 1);
    EXPECT_NEAR(motion::easeInOut(0.5), 0.5, 1e-6);
    // Outside 0...1 it holds the ends.
    EXPECT_DOUBLE_EQ(motion::easeInOut(-0.5), 0);
    EXPECT_DOUBLE_EQ(motion::easeInOut(1.5), 1);
    double previous = 0;
    for (int i = 1; i <= 100; ++i) {
        const double t = i / 100.0;
        const double eased = motion::easeInOut(t);
        // Equal neighbours are allowed, but a step backwards would show as a jerk in the motion.
        EXPECT_GE(eased, previous) << t;
        // Mirrors the curve about its middle: the value at 0.25, for example, must equal 1 minus
        // the value at 0.75.
        EXPECT_NEAR(eased, 1 - motion::easeInOut(1 - t), 1e-6) << t;
        previous = eased;
    }
    // Slow at the ends, fast in the middle.
    EXPECT_LT(motion::easeInOut(0.1), 0.1);
    EXPECT_GT(motion::easeInOut(0.9), 0.9);
    // The middle tenth of the time covers more than a tenth of the way.
    EXPECT_GT(motion::easeInOut(0.55) - motion::easeInOut(0.45), 0.1);
}

TEST(Motion, TransitionLooksFromGoneToInPlace) {
    // The width and height differ so that an offset taken from the wrong side is noticed.
    const QSizeF size(200, 80);
    struct Case {
        Transition kind;
        double shown;
        double opacity, scale;
        QPointF offset;
    };
    // The offset is the part still missing times the size: dropIn at 0.25 is 0.75 x 80 = 60 above
    // its place, and the slide at 0.5 is 0.5 x 200 = 100 to the left. Sliding leaves the scale at
    // 1, and fadeScale leaves the offset at zero.
    for (const Case& c : {
             Case{Transition::fadeScale, 0, 0, 0, {}}, Case{Transition::fadeScale, 0.5, 0.5, 0.5, {}},
             Case{Transition::fadeScale, 1, 1, 1, {}},
             Case{Transition::slideFadeFromLeading, 0, 0, 1, {-200, 0}},
             Case{Transition::slideFadeFromLeading, 0.5, 0.5, 1, {-100, 0}},
             Case{Transition::slideFadeFromLeading, 1, 1, 1, {0, 0}},
             Case{Transition::dropIn, 0, 0, 0, {0, -80}},
             Case{Transition::dropIn, 0.25, 0.25, 0.25, {0, -60}}, Case{Transition::dropIn, 1, 1, 1, {0, 0}},
             Case{Transition::dropIn, 1.5, 1, 1, {0, 0}}, // clamped
         }) {
        const motion::TransitionLook look = motion::transitionLook(c.kind, c.shown, size);
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity) << int(c.kind) << " at " << c.shown;
        EXPECT_DOUBLE_EQ(look.scale, c.scale) << int(c.kind) << " at " << c.shown;
        EXPECT_EQ(look.offset, c.offset) << int(c.kind) << " at " << c.shown;
    }
}

class EasedValueTest : public test::ManualClockTest {};

TEST_F(EasedValueTest, EasesOnTheKitClockAndTicksOnlyWhileMoving) {
    EasedValue value(0);
    int changes = 0;
    value.onChange([&] { ++changes; });
    EXPECT_EQ(clock->pendingTimers(), 0);

    int arrivals = 0;
    value.animateTo(1, 0.2, [&] { ++arrivals; });
    EXPECT_TRUE(value.isMoving());
    EXPECT_DOUBLE_EQ(value.value(), 0) << "the start";
    advance(0.1);
    // The tolerance leaves room for a value that is a frame away from the exact middle.
    EXPECT_NEAR(value.value(), 0.5, 0.03) << "the middle";
    EXPECT_EQ(arrivals, 0);
    advance(0.1);
    EXPECT_DOUBLE_EQ(value.value(), 1) << "the end";
    // The value is already 1, but the arrival is reported and the timer dropped only by the next
    // frame, so one more has to pass.
    advance(EasedValue::frameInterval); // the frame that ends it
    EXPECT_EQ(arrivals, 1);
    EXPECT_FALSE(value.isMoving());
    // A loose lower bound: it shows that the value moved in steps, without tying the test to a
    // frame rate.
    EXPECT_GT(changes, 3);
    // At rest nothing is scheduled.
    EXPECT_EQ(clock->pendingTimers(), 0);
    // A further second shows that the arrival is not reported twice.
    advance(1);
    EXPECT_EQ(arrivals, 1);
}

TEST_F(EasedValueTest, ANewTargetMidWayTurnsRoundFromWhereItIs) {
    EasedValue value(0);
    bool firstArrived = false;
    value.animateTo(1, 0.2, [&] { firstArrived = true; });
    advance(0.1);
    const double reached = value.value();
    // The checks below need a value clearly away from 0, or turning round could not be told from
    // starting afresh.
    ASSERT_GT(reached, 0.3);

    bool secondArrived = false;
    // Replaces the target and the callback together, so the first callback must never run.
    value.animateTo(0, 0.2, [&] { secondArrived = true; });
    EXPECT_DOUBLE_EQ(value.value(), reached) << "no jump";
    advance(0.01);
    EXPECT_LT(value.value(), reached);
    EXPECT_GT(value.value(), 0);
    // With the 0.01 before, 0.26 has passed since the turn, enough for the 0.2 of the animation
    // and its closing frame.
    advance(0.25);
    EXPECT_DOUBLE_EQ(value.value(), 0);
    EXPECT_FALSE(firstArrived) << "the first way was never finished";
    EXPECT_TRUE(secondArrived);

    // The same target again on the way does not start over; a jump stops at once.
    value.animateTo(1, 0.2);
    // The first call runs from 0 to 0.2. After 0.15 and 0.06 the clock is at 0.21, so the value is
    // at its target; had the second call started over, it would be only 0.06 into a new 0.2.
    advance(0.15);
    const double late = value.value();
    value.animateTo(1, 0.2);
    advance(0.06);
    EXPECT_DOUBLE_EQ(value.value(), 1) << "finished on the first schedule, from " << late;
    value.animateTo(0, 0.2);
    // Checked without advancing the clock: the jump itself has to stop the movement and remove its
    // timer.
    value.jumpTo(0.25);
    EXPECT_DOUBLE_EQ(value.value(), 0.25);
    EXPECT_FALSE(value.isMoving());
    EXPECT_EQ(clock->pendingTimers(), 0);
}

class WidgetTransitionTest : public test::ManualClockTest {};

TEST_F(WidgetTransitionTest, EntersAndLeavesWithTheEffectOnlyWhileMoving) {
    QWidget parent;
    parent.resize(200, 100);
    auto* child = new QWidget(&parent);
    child->setGeometry(10, 10, 100, 40);
    // Starts hidden, so that enter() is what shows it. The parent is shown because isVisible() is
    // false for a child of a hidden parent.
    child->hide();
    parent.show();

    WidgetTransition transition(child, Transition::fadeScale, 0.1);
    transition.enter();
    EXPECT_TRUE(child->isVisible());
    EXPECT_DOUBLE_EQ(transition.shown(), 0);
    // An ASSERT, since the next line uses the effect through the same cast.
    ASSERT_NE(qobject_cast<TransitionEffect*>(child->graphicsEffect()), nullptr);
    EXPECT_DOUBLE_EQ(qobject_cast<TransitionEffect*>(child->graphicsEffect())->look().opacity, 0);
    advance(0.05);
    EXPECT_NEAR(transition.shown(), 0.5, 0.05);
    EXPECT_NEAR(transition.look().scale, transition.shown(), 1e-9);
    advance(0.05);
    EXPECT_DOUBLE_EQ(transition.shown(), 1);
    advance(EasedValue::frameInterval);
    EXPECT_EQ(child->graphicsEffect(), nullptr) << "at rest the widget paints by itself";

    // Leaving, interrupted by an enter half-way: it comes back and stays.
    int gone = 0;
    // Both leave() calls count into the same variable, so the final 1 proves that the interrupted
    // one never reported.
    transition.leave([&] { ++gone; });
    advance(0.05);
    EXPECT_TRUE(child->isVisible());
    EXPECT_TRUE(transition.isLeaving());
    transition.enter();
    // Longer than the whole duration, so a leave that had only been delayed would have hidden the
    // widget by now.
    advance(0.2);
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(gone, 0);
    EXPECT_DOUBLE_EQ(transition.shown(), 1);

    // Left to its end: hidden, told once, nothing ticking.
    transition.leave([&] { ++gone; });
    advance(0.25);
    // isHidden() asks whether the widget itself was hidden, whatever the state of its parent.
    EXPECT_TRUE(child->isHidden());
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(child->graphicsEffect(), nullptr);
    EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(WidgetTransitionTest, TheEffectDrawsTheWidgetFadedAndScaledAboutItsCentre) {
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    host.setPalette(palette);
    host.resize(100, 100);
    auto* square = new QWidget(&host);
    square->setAutoFillBackground(true);
    QPalette black;
    black.setColor(QPalette::Window, Qt::black);
    square->setPalette(black);
    square->setGeometry(0, 0, 100, 100);

    WidgetTransition transition(square, Transition::fadeScale, 0.1);
    transition.leave();
    // At about half, the black square covers roughly 25 to 75 in both directions. The pixel at
    // (50, 50) is inside it and near mid grey, about 128, and the one at (5, 5) shows the white
    // host. The limits of 60 and 200 leave room for the exact moment of the frame.
    advance(0.05); // about half-way: half the size, half the strength
    const QImage image = host.grab().toImage();
    const QColor centre = image.pixelColor(50, 50);
    const QColor corner = image.pixelColor(5, 5);
    EXPECT_EQ(corner, QColor(Qt::white)) << "scaled towards the centre";
    EXPECT_GT(centre.lightness(), 60);
    EXPECT_LT(centre.lightness(), 200) << "faded, not gone";
}

TEST(DropShadow, ASoftShadowOfTheShapeAroundAnUnchangedPicture) {
    QImage square(10, 10, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is used.
        QPainter painter(&square);
        painter.fillRect(QRect(2, 2, 6, 6), QColor(255, 0, 0));
    }
    const QImage shadowed = withDropShadow(square, 1, QColor(0, 0, 0, 26));
    // The pixel positions below hold only for this size, so the test stops here if it is wrong.
    ASSERT_EQ(shadowed.size(), QSize(12, 12)) << "one pixel more on every side";
    // The picture itself, moved by the margin, unchanged where it is opaque.
    EXPECT_EQ(shadowed.pixelColor(5, 5), QColor(255, 0, 0));
    // Just outside its edge, a faint dark shadow; far away, nothing.
    const QColor edge = shadowed.pixelColor(2, 6);
    // The point (2, 6) was (1, 5) before the margin was added, one pixel left of the red area and
    // transparent there. Its alpha therefore comes from the shadow alone and can't exceed the
    // shadow's own 26.
    EXPECT_GT(edge.alpha(), 0);
    EXPECT_LE(edge.alpha(), 26);
    EXPECT_LT(edge.lightness(), 10);
    EXPECT_EQ(shadowed.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(shadowed.pixelColor(11, 11).alpha(), 0);
    // No blur: the same picture, no shadow room.
    EXPECT_EQ(withDropShadow(square, 0, QColor(0, 0, 0, 26)).size(), square.size());
    // A null image has no shape to shade and comes back as null.
    EXPECT_TRUE(withDropShadow(QImage(), 1, Qt::black).isNull());
}

TEST(DropShadow, AShadowedPictureDrawsItsPictureAndTheShadowAroundIt) {
    QImage opaque(20, 20, QImage::Format_ARGB32_Premultiplied);
    opaque.fill(QColor(255, 0, 0));
    // The second picture has transparent corners, so the shadow is tried on a shape that doesn't
    // fill its image.
    QImage round(20, 20, QImage::Format_ARGB32_Premultiplied);
    round.fill(Qt::transparent);
    {
        QPainter painter(&round);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(255, 0, 0));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(0, 0, 20, 20));
    }
    for (const qreal ratio : {1.0, 2.0}) {
        for (const QImage& picture : {opaque, round}) {
            SCOPED_TRACE(picture.pixelColor(0, 0).alpha() == 255 ? "opaque" : "round");
            SCOPED_TRACE(ratio);
            const ShadowedPicture shadowed(picture, 2, QColor(0, 0, 0, 128), ratio);
            // Sizes are in logical units: 20 pixels at a ratio of 2 are 10.
            EXPECT_EQ(shadowed.size(), QSizeF(20, 20) / ratio);
            // The composite already contains the shadow and its margin; building from it with the
            // same blur must give the picture's size again, not the larger one.
            EXPECT_EQ(ShadowedPicture(shadowed.composite(), 2).size(), shadowed.size()) << "a cached copy";
            // Always 80 logical units wide, so (40, 40) is the centre at both ratios while the
            // pixel count grows to 160 at 2.
            QImage canvas(int(80 * ratio), int(80 * ratio), QImage::Format_ARGB32);
            canvas.setDevicePixelRatio(ratio);
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            shadowed.drawCentred(painter, QPointF(40, 40));
            painter.end();
            // The picture covers 20 device pixels around the centre.
            const int centre = int(40 * ratio);
            EXPECT_EQ(canvas.pixelColor(centre, centre), QColor(255, 0, 0)) << "the picture";
            // The picture reaches 10 device pixels up from the centre, so 11 is the first row
            // outside it. The circle touches its top edge in this column, so the same point serves
            // both pictures.
            const QColor outside = canvas.pixelColor(centre, centre - 11); // just above its top edge
            EXPECT_LT(outside.lightness(), 250) << "its shadow";
            EXPECT_EQ(outside.red(), outside.blue()) << "a grey shadow, not the picture's colour";
            // Six pixels beyond the edge, further than a blur of 2 reaches.
            EXPECT_EQ(canvas.pixelColor(centre, centre - 16), QColor(Qt::white)) << "beyond the shadow";
        }
    }
}

} // namespace
} // namespace vl
