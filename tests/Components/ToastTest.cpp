/*
 * Drives the shared toast panel through its life on a hand-moved clock: fade in, stay, fade out,
 * replacement by a newer toast and dismissal by a click. The fixture's tests put up a toast and
 * then look at the one panel and view held by ToastWin::shared(); the panel outlives a single
 * toast, so it has to be put away between tests. Placement is checked on the real panel, against
 * the primary or a simulated screen, and also as plain arithmetic on rectangles that needs no
 * window. Times are in seconds.
 */
#include "Components/Toast.h"
#include "Components/Compositor.h"
#include "Components/ScreenKeeper.h"
#include "KitTestSupport.h"
#include "Platform/Sim/SimDesktop.h"
#include "support/Screenshots.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

namespace vl {
namespace {

class ToastTest : public test::ManualClockTest {
protected:
    void TearDown() override {
        // A toast left up, above all a persistent one, would still be showing when the next test
        // starts. The 0.1 s outlasts the 0.05 s fade that hiding starts, and has to pass while the
        // manual clock is still in place.
        ToastWin::shared().hide();
        advance(0.1);
        test::ManualClockTest::TearDown();
    }
    // A panel that is fading out still counts as on screen, because it is hidden only when the
    // fade ends. No panel at all counts as not showing.
    bool onScreen() const {
        QWidget* panel = ToastWin::shared().panel();
        return panel && panel->isVisible();
    }
};

// The stay is counted from the end of the 0.05 s fade in, so the hide is due at 1.05 s and the
// panel is gone at about 1.10 s. The checks stand at 0.05, 1.04, 1.06 and 1.11 s, close to either
// side of those moments.
TEST_F(ToastTest, TimedToastStaysForItsDurationAfterFadingIn) {
    Toast::show(std::nullopt, "Copied", {}, 1.0);
    QWidget* panel = ToastWin::shared().panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(ToastWin::isOwnWindow(panel->winId()));
    // The flag refuses the panel keyboard focus and the attribute keeps showing it from activating
    // it, so a toast does not interrupt typing in another window.
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    advance(0.05);
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
    advance(0.99);
    EXPECT_TRUE(onScreen());
    advance(0.02);
    EXPECT_TRUE(onScreen()); // fading out
    advance(0.05);
    EXPECT_FALSE(onScreen());
    EXPECT_TRUE(ToastWin::isOwnWindow(panel->winId())); // kept for the next toast
}

TEST_F(ToastTest, TitleJoinsTheMessage) {
    Toast::show(QString("Link"), "Copied", {}, 1.0);
    EXPECT_EQ(ToastWin::shared().view()->message(), "Link: Copied");
    // A null QString is still a title that is present, so the separator is added. Only
    // std::nullopt leaves the message bare.
    Toast::show(QString(), "Copied", {}, 1.0);
    EXPECT_EQ(ToastWin::shared().view()->message(), ": Copied");
}

TEST_F(ToastTest, DefaultDurationIsThreeSeconds) {
    ToastWin::shared().show("Saved", {}, std::nullopt, ToastPosition::bottomCenter(), false);
    // 3.04 s is just short of the hide at 0.05 + 3 = 3.05 s; the next step, to 3.14 s, is past the
    // end of the fade out.
    advance(0.05 + 2.99);
    EXPECT_TRUE(onScreen());
    advance(0.1);
    EXPECT_FALSE(onScreen());
}

TEST_F(ToastTest, PersistentToastStaysUntilHidden) {
    Toast::showPersistent("Moving window");
    test::drain();
    // Far beyond the three-second default, so falling back to that duration would show up here.
    advance(60);
    EXPECT_TRUE(onScreen());
    Toast::hide();
    test::drain();
    advance(0.06);
    EXPECT_FALSE(onScreen());
}

// Both toasts use the same panel, so a newer show must outdate the hide scheduled before it. The
// second toast comes at 0.8 s with a stay of 2 s: it has to be there at 1.3 s and 2.8 s, and gone
// at 2.9 s.
TEST_F(ToastTest, PendingHideNeverCutsANewerToastShort) {
    Toast::show(std::nullopt, "First", {}, 1.0);
    advance(0.8);
    Toast::show(std::nullopt, "Second", {}, 2.0);
    advance(0.5); // the first toast's hide would have fired here
    EXPECT_TRUE(onScreen());
    EXPECT_EQ(ToastWin::shared().view()->message(), "Second");
    advance(1.5);
    EXPECT_TRUE(onScreen());
    advance(0.1);
    EXPECT_FALSE(onScreen());

    // A persistent toast shown while a timed hide is pending survives it.
    Toast::show(std::nullopt, "Timed", {}, 1.0);
    advance(0.5);
    Toast::showPersistent("Held");
    test::drain();
    // The timed toast's own hide would have fallen due about 0.55 s into this wait.
    advance(5);
    EXPECT_TRUE(onScreen());
}

TEST_F(ToastTest, ClickFadesOutOverPointThreeSeconds) {
    Toast::showPersistent("Resizing");
    test::drain();
    advance(0.05);
    ToastView* view = ToastWin::shared().view();
    test::sendClick(view, QPointF(10, 10));
    advance(0.2);
    EXPECT_TRUE(onScreen());
    EXPECT_LT(ToastWin::shared().panel()->windowOpacity(), 1.0);
    advance(0.11);
    EXPECT_FALSE(onScreen());
    // The click takes the panel away without clearing this state, so it tells the kind of the last
    // toast, not whether one is visible.
    EXPECT_TRUE(ToastWin::shared().currentIsPersistent());
}

TEST_F(ToastTest, PanelTakesItsContentSizeAndStaysCentredAtTheBottom) {
    Toast::show(std::nullopt, "Hi", {}, 1.0);
    const int narrow = ToastWin::shared().panel()->width();
    Toast::show(std::nullopt, "A much longer message that needs a considerably wider panel than before", {},
                1.0);
    QWidget* panel = ToastWin::shared().panel();
    EXPECT_GT(panel->width(), narrow);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(panel->geometry().center().x(), available.center().x(), 1);
    // QRect::bottom() is the last row inside the rectangle, so one is added on both sides to
    // compare the edges themselves, 50 apart.
    EXPECT_EQ(panel->geometry().bottom() + 1, available.bottom() + 1 - 50);
}

// A message longer than its screen is wide wraps onto more lines, the panel within the screen.
TEST_F(ToastTest, AMessageWiderThanTheScreenWrapsWithinIt) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    Toast::show(std::nullopt, "Short", {}, 1.0);
    const int oneLine = ToastWin::shared().panel()->height();
    QString message;
    // Twice the available width cannot fit on one line, whatever font the view uses on this
    // machine.
    while (QFontMetrics(ToastWin::shared().view()->font()).horizontalAdvance(message) < 2 * available.width())
        message += QStringLiteral("held by another program ");
    Toast::show(std::nullopt, message.trimmed(), {}, 1.0);
    QWidget* panel = ToastWin::shared().panel();
    EXPECT_TRUE(available.contains(panel->geometry()))
        << panel->geometry().x() << " " << panel->geometry().width();
    EXPECT_EQ(panel->width(), available.width() - 2 * ToastWin::sideRoom);
    // Space around the text is there once however many lines there are, so two lines need not be
    // twice as tall as one; the 20 allows for that.
    EXPECT_GT(panel->height(), 2 * oneLine - 20) << "not wrapped onto more lines";
    EXPECT_EQ(panel->geometry().bottom() + 1, available.bottom() + 1 - 50);

    EXPECT_TRUE(test::saveScreenshots("toast-wrapped", [&] {
        auto view = std::make_unique<ToastView>();
        view->setContent(message.trimmed(), {});
        view->resize(view->sizeWithin(available.width() - 2 * ToastWin::sideRoom));
        return view;
    }));

    // A short one afterwards is one line again.
    Toast::show(std::nullopt, "Short", {}, 1.0);
    EXPECT_EQ(ToastWin::shared().panel()->height(), oneLine);
}

// A toast showing on a monitor that becomes narrower (display settings, a monitor swapped) wraps
// there once the screens are placed again. The screens are the simulated desktop's.
TEST_F(ToastTest, AShownToastWrapsWhenItsScreenNarrows) {
    auto desktop = std::make_shared<sim::SimDesktop>();
    desktop->addScreen(QRectF(0, 0, 3000, 1080), QRectF(0, 0, 3000, 1080));
    desktop->setPointer({500, 500});
    WindowSystem::setShared(desktop);
    ScreenKeeper& keeper = ScreenKeeper::install();
    QString message;
    // There is no view until a first toast has been shown, as when this test runs alone, so the
    // default font stands in for measuring. The text comes out at 1200 or more: one line on the
    // 3000 wide screen, too long for the 800 wide one.
    while (QFontMetrics(ToastWin::shared().view() ? ToastWin::shared().view()->font() : QFont())
               .horizontalAdvance(message) < 1200)
        message += QStringLiteral("held by another program ");
    Toast::showPersistent(message.trimmed(), {});
    advance(0.1);
    QWidget* panel = ToastWin::shared().panel();
    ASSERT_TRUE(panel && panel->isVisible());
    const QSize oneLine = panel->size();
    ASSERT_GT(oneLine.width(), 1200);

    desktop->removeScreen(0);
    desktop->addScreen(QRectF(0, 0, 800, 1080), QRectF(0, 0, 800, 1080));
    // Called by hand after the swap, with no new toast shown: the panel already up has to be
    // measured and placed again.
    keeper.screensChanged();
    EXPECT_EQ(panel->width(), 800 - 2 * ToastWin::sideRoom);
    EXPECT_GT(panel->height(), oneLine.height());
    EXPECT_TRUE(QRect(0, 0, 800, 1080).contains(panel->geometry()))
        << panel->geometry().x() << "," << panel->geometry().y() << " " << panel->width();
    // The window system is shared too, and the simulated screens must not carry over into later
    // tests.
    WindowSystem::setShared(nullptr);
}

// A sheet on a small screen reaches down to where toasts go: a toast shown while it is open
// covers none of it (its buttons are at its bottom), and goes back to the bottom once it closed.
TEST_F(ToastTest, ToastKeepsClearOfAnOpenDialog) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog sheet;
    // The sheet is centred and ends about 10 above the bottom of the available area, so it covers
    // the place 50 above the bottom where the toast would normally stand.
    sheet.setGeometry(available.center().x() - 200, available.bottom() - 300, 400, 290);
    sheet.show();
    Toast::show(std::nullopt, "Snapshot saved", {}, 1.0);
    QWidget* panel = ToastWin::shared().panel();
    EXPECT_FALSE(panel->geometry().intersects(sheet.frameGeometry()));
    EXPECT_TRUE(available.contains(panel->geometry()));
    sheet.hide();
    // The clock is not advanced here: the panel moves back as part of the sheet's hiding, not
    // after a delay.
    EXPECT_EQ(panel->geometry().bottom() + 1, available.bottom() + 1 - 50)
        << "not back once the sheet closed";

    // A sheet that opens while the toast shows moves it off as well.
    QDialog later;
    later.setGeometry(sheet.geometry());
    later.show();
    EXPECT_FALSE(panel->geometry().intersects(later.frameGeometry()));
}

// With nothing in the way the toast is centred at x = (1000 - 200) / 2 = 400 and y = 800 - 50 - 40
// = 710. Between two dialogs it takes the gap from 200 to 400 and stands 10 above the lower one,
// at 400 - 10 - 40 = 350. Where no place is free it falls back to the top.
TEST(ToastPlacement, KeepsClearOfOpenDialogsWhereThereIsRoom) {
    const QRectF v(0, 0, 1000, 800);
    const QSizeF f(200, 40);
    const auto bottom = ToastPosition::bottomCenter(50);
    struct Case {
        const char* name;
        QList<QRectF> dialogs;
        QPointF expected;
    } cases[] = {
        {"nothing open: at the bottom", {}, {400, 710}},
        {"a dialog elsewhere: at the bottom", {{0, 0, 300, 300}}, {400, 710}},
        {"over the bottom: at the top", {{300, 400, 400, 400}}, {400, 50}},
        {"at the top and the bottom: between them", {{300, 400, 400, 400}, {300, 0, 400, 200}}, {400, 350}},
        {"the whole height: at the top, away from its buttons", {{300, 0, 400, 800}}, {400, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToastWin::originClearOf(bottom, v, f, c.dialogs), c.expected) << c.name;
}

// The number beside the kind is the distance from the edges it names: right is 1000 - 200 - 10 =
// 790, bottom is 800 - 40 - 10 = 750. The centre ignores it, so 99 still gives (800 - 40) / 2 =
// 380.
TEST(ToastPlacement, OriginsWithinTheAvailableArea) {
    const QRectF v(0, 0, 1000, 800);
    const QSizeF f(200, 40);
    using K = ToastPosition::Kind;
    EXPECT_EQ(ToastWin::origin({K::topLeft, 10}, v, f), QPointF(10, 10));
    EXPECT_EQ(ToastWin::origin({K::topRight, 10}, v, f), QPointF(790, 10));
    EXPECT_EQ(ToastWin::origin({K::topCenter, 10}, v, f), QPointF(400, 10));
    EXPECT_EQ(ToastWin::origin({K::bottomLeft, 10}, v, f), QPointF(10, 750));
    EXPECT_EQ(ToastWin::origin({K::bottomRight, 10}, v, f), QPointF(790, 750));
    EXPECT_EQ(ToastWin::origin({K::bottomCenter, 50}, v, f), QPointF(400, 710));
    EXPECT_EQ(ToastWin::origin({K::center, 99}, v, f), QPointF(400, 380));
}

// Without a compositor the panel cannot be see-through: its corners are cut, or they show black.
TEST_F(ToastTest, WithoutACompositorThePanelsCornersAreCut) {
    Compositor::setProbe([] { return false; });
    Toast::show(std::nullopt, "Saved", {}, 1.0);
    QWidget* panel = ToastWin::shared().panel();
    ASSERT_NE(panel, nullptr);
    const QRegion mask = panel->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    // An empty region contains no point, so the corner check alone would also pass with no mask
    // set; this one proves there is a mask.
    EXPECT_TRUE(mask.contains(panel->rect().center()));
    Compositor::setProbe({});
}

} // namespace
} // namespace vl
