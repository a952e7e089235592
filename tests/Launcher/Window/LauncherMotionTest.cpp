#include "LauncherWindowFixture.h"

#include "Components/WidgetTransition.h"
#include "Launcher/Window/LauncherControlButton.h"
#include "Launcher/Window/LauncherMainView.h"

#include <QPointer>

namespace vl::test {
namespace {

// The launcher window's motion on the test clock: the drop-in of the loaded content and the
// apps column and top-bar buttons coming and going with panel editing.
class LauncherMotionTest : public LauncherWindowFixture {
protected:
    void SetUp() override {
        LauncherWindowFixture::SetUp();
        addPanel("Work");
        addPanel("Tools");
    }

    // Time passes by one step; what it queued runs.
    void step(double seconds) {
        clock->advance(seconds);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Queued work only, the clock stands still.
    static void flush() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    static WidgetTransition* transitionOf(QWidget* widget) {
        return widget ? widget->findChild<WidgetTransition*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }

    LauncherMainView* main() { return win().rootView()->mainView(); }
};

TEST_F(LauncherMotionTest, PanelEditingSlidesTheAppsColumnInAndSwapsTheButtonsInPlace) {
    showUp(LauncherMode::launcher);
    LauncherMainView* view = main();
    ASSERT_NE(view, nullptr);
    const QList<QWidget*> columnsBefore = view->panelColumns();
    ASSERT_EQ(columnsBefore.size(), 2);
    QPointer<LauncherControlButton> search = view->button("circle.grid.2x2");
    ASSERT_TRUE(search);
    const int timersAtRest = clock->pendingTimers();

    model->setLauncherMode(LauncherMode::settings);
    flush();
    QWidget* apps = view->appsColumn();
    ASSERT_NE(apps, nullptr);
    WidgetTransition* slide = transitionOf(apps);
    ASSERT_NE(slide, nullptr);
    LauncherControlButton* add = view->button("plus.rectangle.on.rectangle");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(view->panelColumns(), columnsBefore) << "the columns stay; only what they show changes";
    // The start: the column is in its place in the row but not yet seen; the new button is
    // nothing yet, the old one still whole where it stood.
    EXPECT_TRUE(apps->isVisible());
    EXPECT_DOUBLE_EQ(slide->shown(), 0);
    EXPECT_DOUBLE_EQ(slide->look().offset.x(), -apps->width());
    EXPECT_DOUBLE_EQ(transitionOf(add)->shown(), 0);
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->isVisible());
    EXPECT_DOUBLE_EQ(transitionOf(search)->shown(), 1);
    EXPECT_EQ(search->geometry(), add->geometry()) << "they swap in the same place";

    step(0.05); // the middle of 0.1 s
    EXPECT_NEAR(slide->shown(), 0.5, 0.05);
    EXPECT_NEAR(slide->look().offset.x(), -apps->width() / 2.0, apps->width() * 0.05);
    EXPECT_NEAR(transitionOf(add)->shown(), 0.5, 0.05);
    EXPECT_NEAR(transitionOf(search)->shown(), 0.5, 0.05);

    step(0.06); // the end
    EXPECT_DOUBLE_EQ(slide->shown(), 1);
    EXPECT_EQ(apps->graphicsEffect(), nullptr);
    EXPECT_EQ(add->graphicsEffect(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(search) << "the old button is gone";
    pump();
    // Editing stops the search box's cursor: at most the timers of the idle launcher before.
    EXPECT_LE(clock->pendingTimers(), timersAtRest) << "an idle launcher runs no animation";
}

TEST_F(LauncherMotionTest, LeavingPanelEditingMidWaySlidesTheAppsColumnBackOut) {
    showUp(LauncherMode::launcher);
    LauncherMainView* view = main();
    model->setLauncherMode(LauncherMode::settings);
    flush();
    QPointer<QWidget> apps = view->appsColumn();
    ASSERT_TRUE(apps);
    step(0.05);
    const double reached = transitionOf(apps)->shown();
    ASSERT_GT(reached, 0.2);

    // Panel editing ends while the column is still sliding in: it turns round from there.
    model->setLauncherMode(LauncherMode::launcher);
    flush();
    EXPECT_EQ(view->appsColumn(), apps.data()) << "it keeps its place until it has gone";
    EXPECT_NEAR(transitionOf(apps)->shown(), reached, 1e-9);
    step(0.05);
    EXPECT_LT(transitionOf(apps)->shown(), reached);
    EXPECT_NE(view->button("circle.grid.2x2"), nullptr);
    EXPECT_EQ(view->button("plus.rectangle.on.rectangle"), nullptr);

    pump();
    EXPECT_EQ(view->appsColumn(), nullptr);
    EXPECT_TRUE(!apps || apps->isHidden());
    EXPECT_EQ(view->panelColumns().size(), 2);
    // The window has the row's size without the column again.
    const QSize withoutApps = frame().size();
    model->setLauncherMode(LauncherMode::settings);
    pump();
    ASSERT_NE(view->appsColumn(), nullptr);
    EXPECT_GT(frame().width(), withoutApps.width());
    EXPECT_DOUBLE_EQ(transitionOf(view->appsColumn())->shown(), 1);
    model->setLauncherMode(LauncherMode::launcher);
    pump();
    EXPECT_EQ(frame().size(), withoutApps);
}

TEST_F(LauncherMotionTest, TheLoadedContentDropsInWithoutHoldingBackThePaint) {
    showUp(LauncherMode::launcher);
    model->loadData();
    LauncherMainView* view = main();
    ASSERT_TRUE(view->isLoading()) << "until the load's result comes back on the main thread";
    // The load ends: the content that replaces the loading text drops in from above.
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return !model->isInitializing();
    }));
    WidgetTransition* drop = transitionOf(view);
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(view->isVisible()) << "drawn from the first frame";
    EXPECT_DOUBLE_EQ(drop->shown(), 0) << "the start";
    EXPECT_DOUBLE_EQ(drop->look().offset.y(), -view->height());
    EXPECT_DOUBLE_EQ(drop->look().scale, 0);
    step(0.05);
    EXPECT_NEAR(drop->shown(), 0.5, 0.05) << "the middle";
    EXPECT_LT(drop->look().offset.y(), 0);
    EXPECT_GT(drop->look().opacity, 0.4);
    step(0.06);
    EXPECT_DOUBLE_EQ(drop->shown(), 1) << "the end";
    EXPECT_EQ(view->graphicsEffect(), nullptr);

    // A view switch during the drop-in: the main view is put away mid-way and comes back whole.
    model->loadData();
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return !model->isInitializing();
    }));
    step(0.03);
    ASSERT_GT(drop->shown(), 0);
    ASSERT_LT(drop->shown(), 1);
    win().show(LauncherMode::search, false);
    pump();
    EXPECT_NE(win().rootView()->searchView(), nullptr);
    win().show(LauncherMode::launcher, false);
    pump();
    ASSERT_EQ(main(), view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_DOUBLE_EQ(drop->shown(), 1);
    EXPECT_EQ(view->graphicsEffect(), nullptr);
}

} // namespace
} // namespace vl::test
