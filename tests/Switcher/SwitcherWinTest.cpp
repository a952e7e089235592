// The switcher panel's window over several openings: one window, kept hidden between them,
// laid out and placed again each time, still ours, and closed by the usual routes.
#include "Switcher/SwitcherWin.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Base/OwnWindowRegistry.h"
#include "Platform/Sim/SimDesktop.h"
#include "Switcher/SwitcherLayout.h"
#include "Switcher/SwitcherManager.h"
#include "support/AppTestSupport.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

using namespace vl;

namespace {

// Two screens side by side; the loader hands over as many windows as `count` says, at once.
struct SwitcherWinFixture : ::testing::Test {
    test::ScopedSettings settings;
    std::shared_ptr<sim::SimDesktop> desktop = std::make_shared<sim::SimDesktop>();
    SwitcherManager& manager = SwitcherManager::shared();
    SwitcherWin& panel = SwitcherWin::shared();
    // The loader reads this through the captured fixture at each opening, so a test changes the
    // number of windows by assigning it before open().
    int count = 4;

    void SetUp() override {
        WindowSystem::setShared(desktop);
        // The second rectangle is the visible frame. This screen loses 25 at the top and the next
        // one 40 at the bottom (1080 to 1040), so centring in the full frame instead would give a
        // different position on both.
        desktop->addScreen({0, 0, 1440, 900}, {0, 25, 1440, 875});
        desktop->addScreen({1440, 0, 1920, 1080}, {1440, 0, 1920, 1040});
        desktop->setPointer({700, 400});
        panel.attach();
        // The items are delivered before the loader returns, which lets open() check isShown()
        // straight away. The lambda keeps a pointer to this fixture inside the shared manager, so
        // TearDown has to replace it.
        manager.setLoader([this](bool, SwitcherManager::Deliver deliver) {
            std::vector<SwitcherWindowInfo> items;
            for (int i = 0; i < count; ++i) {
                SwitcherWindowInfo item;
                item.id = std::uint32_t(1000 + i);
                item.ownerName = QString("App %1").arg(i);
                item.name = QString("Window %1").arg(i);
                items.push_back(item);
            }
            deliver(items);
        });
    }
    // The manager and the panel are shared and live on after the fixture, so what SetUp gave them
    // is taken back here. The order matters: the model hides while the panel is still attached,
    // the panel then drops its window, and the simulated desktop goes last, after drain() has run
    // the pending deletions that may still need it.
    void TearDown() override {
        manager.hide();
        drain();
        panel.release();
        drain();
        manager.setLoader({});
        manager.setPanel({});
        WindowSystem::setShared(nullptr);
    }
    // processEvents() called outside an event loop leaves deleteLater() objects alone, so their
    // deletion events are sent explicitly. Several rounds are made because handling one event can
    // post another.
    static void drain() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // A failed ASSERT ends only this helper; the calling test carries on with its next line.
    void open() {
        ASSERT_TRUE(manager.open(SwitcherManager::shortcutOpening()));
        ASSERT_TRUE(manager.isShown());
    }
    void close() {
        manager.hide();
        drain();
        ASSERT_FALSE(manager.isShown());
    }
    // A left-button event at a point of the widget, as the window system hands it over.
    static void mouse(QWidget* widget, QEvent::Type type, const QPoint& at) {
        // Qt's convention for mouse events: a move names no button of its own but lists the left
        // one as held, a press has it in both places, and a release names it while no longer
        // listing it as held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress || type == QEvent::MouseMove
                                          ? Qt::MouseButtons(Qt::LeftButton)
                                          : Qt::MouseButtons();
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, {});
        // sendEvent() delivers at once, so the widget's handler has finished when this returns.
        QApplication::sendEvent(widget, &event);
    }
    // Where the panel belongs: centred in the visible frame of the screen under the pointer.
    static QPoint centredIn(const QRectF& visible, const QSize& size) {
        // For a 400 by 200 panel in the visible frame {0, 25, 1440, 875}, the centre is (720,
        // 462.5) and the corner (520, 362.5), which toPoint() rounds to (520, 363).
        return QPointF(visible.center().x() - size.width() * 0.5, visible.center().y() - size.height() * 0.5)
            .toPoint();
    }
};

TEST_F(SwitcherWinFixture, OneWindowServesEveryOpeningWithTheSizeAndPlaceOfThatOpening) {
    open();
    // A QPointer turns null when its widget is destroyed, which is how the checks after close()
    // tell a hidden window from a deleted one.
    QPointer<QWidget> first = panel.window();
    ASSERT_TRUE(first);
    const auto id = std::uint64_t(first->winId());
    EXPECT_TRUE(first->isVisible());
    // The expected size comes from the layout function and the settings in force, not from fixed
    // pixels, so a change to the layout's measures does not break this test.
    const QSize small = switcherGrid(4, Switcher::size(), Switcher::width(), Switcher::maxItemsPerColumn())
                            .panelSize.toSize();
    EXPECT_EQ(first->size(), small);
    EXPECT_EQ(first->pos(), centredIn({0, 25, 1440, 875}, small));

    close();
    ASSERT_TRUE(first) << "hidden, not destroyed";
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(SwitcherWin::isOwnWindow(id)) << "still ours while it waits";

    // More windows, another item size, the pointer on the other screen.
    count = 11;
    settings.store().setValue("switcherSize", "large");
    // x = 2000 lies on the second screen, which covers 1440 to 3360.
    desktop->setPointer({2000, 500});
    open();
    EXPECT_EQ(panel.window(), first.data());
    EXPECT_EQ(std::uint64_t(first->winId()), id);
    EXPECT_TRUE(first->isVisible());
    const QSize large =
        switcherGrid(11, SwitcherSize::large, Switcher::width(), Switcher::maxItemsPerColumn())
            .panelSize.toSize();
    // If both layouts had the same size, the checks below would pass even for a window that was
    // never laid out again.
    ASSERT_NE(large, small);
    EXPECT_EQ(first->size(), large);
    EXPECT_EQ(panel.view()->size(), large);
    EXPECT_EQ(first->pos(), centredIn({1440, 0, 1920, 1040}, large));
    const QRectF frame = QRectF(first->geometry());
    // itemIndex() takes desktop coordinates, so the item's centre within the view is shifted by
    // the window's corner. Item 10 is the last of eleven and has no frame in the earlier layout of
    // four, so frames left from that opening could not give this answer.
    EXPECT_EQ(manager.itemIndex(frame.topLeft() + panel.view()->grid().items[10].center()), 10)
        << "hit tests use this opening's frames";

    // Fewer windows again: the window shrinks back.
    close();
    count = 2;
    settings.store().setValue("switcherSize", "small");
    open();
    EXPECT_EQ(first->size(),
              switcherGrid(2, SwitcherSize::small, Switcher::width(), Switcher::maxItemsPerColumn())
                  .panelSize.toSize());
}

TEST_F(SwitcherWinFixture, ItsTitleFollowsTheLanguageOfEachOpening) {
    const QString before = StringTable::language();
    open();
    const auto id = std::uint64_t(panel.window()->winId());
    const QString english = panel.window()->windowTitle();
    close();
    StringTable::setLaunchLanguage("de");
    open();
    const QString german = panel.window()->windowTitle();
    // Both titles are already copied, so the language goes back before the checks and later tests
    // do not inherit German.
    StringTable::setLaunchLanguage(before);
    EXPECT_NE(german, english);
    EXPECT_TRUE(german.endsWith(QStringLiteral("Umschalter")));
    // The id was taken at the first opening, so this also shows that the same window is now
    // registered under its new title.
    EXPECT_TRUE(OwnWindowRegistry::contains(id, german)) << "the registry knows the new title";
}

TEST_F(SwitcherWinFixture, ClosedFromOutsideOrGivingWayItHidesThroughTheModelAndStays) {
    struct Case {
        const char* name;
        std::function<void()> closeIt;
    };
    // None of these routes calls manager.hide() from the test. The model must still end up hidden,
    // or it would believe the panel is open while its window is gone from view.
    const Case cases[] = {
        {"the window manager closes the window", [this] { panel.window()->close(); }},
        {"another feature opened something",
         [] {
             // The source names another feature. The end of this test covers the opposite case,
             // the panel's own opening, which must leave it open.
             NotificationCenter::shared().post("FunctionExecuted", {{"source", "Launcher"}});
         }},
        {"the active desktop changed", [this] { panel.close(); }},
        {"a right-button gesture began", [] { NotificationCenter::shared().post("GestureStarted"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        QPointer<QWidget> window = panel.window();
        c.closeIt();
        drain();
        EXPECT_FALSE(manager.isShown());
        // Fatal, because the next line uses the pointer: closing must hide the window and not
        // delete it, even when the close comes from the window itself.
        ASSERT_TRUE(window);
        EXPECT_FALSE(window->isVisible());
        // And it opens again.
        open();
        EXPECT_EQ(panel.window(), window.data());
        EXPECT_TRUE(window->isVisible());
        close();
    }
    // Its own announcement at every opening does not close it.
    open();
    // Events queued by the opening get their chance to arrive before the state is read; without
    // this a late close would go unnoticed.
    drain();
    EXPECT_TRUE(manager.isShown());
}

TEST_F(SwitcherWinFixture, ReleasingDropsTheWindowAndTheNextOpeningBuildsAnother) {
    open();
    QPointer<QWidget> first = panel.window();
    const auto id = std::uint64_t(first->winId());
    // Released while still shown, so the panel has to bring the model to hidden as well as drop
    // its window.
    panel.release();
    // The deletion may be deferred, so the pointer is checked only after the queue has run.
    drain();
    EXPECT_FALSE(first) << "deleted";
    EXPECT_FALSE(SwitcherWin::isOwnWindow(id));
    EXPECT_FALSE(manager.isShown());
    // Hiding again, with the model already hidden and no window left, must not upset the next
    // opening.
    manager.hide();
    open();
    ASSERT_TRUE(panel.window());
    EXPECT_TRUE(panel.window()->isVisible());
    EXPECT_TRUE(SwitcherWin::isOwnWindow(std::uint64_t(panel.window()->winId())));
}

} // namespace

namespace {

// The panel draws with the launcher's theme; a theme change made while it waited hidden shows
// at the next opening. Both looks are saved as <build>/screenshots/switcher-panel-reopened-
// light.png and -dark.png (the veil that stands in for the frosted material follows the palette).
TEST_F(SwitcherWinFixture, ItDrawsWithTheLauncherThemeAndFollowsAChangeMadeWhileHidden) {
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QPalette before = QApplication::palette();
    // An opaque background without the veil shows the theme's colour as it is.
    settings.store().setValue("launcherBackgroundColorOpacity", 11.0);
    settings.store().setValue("launcherBackgroundBlur", 10.0);
    // Indexed by the dark flag: false picks the red for the light look, true the blue for the dark
    // one. Such different colours make a background left over from the first pass easy to tell.
    const QColor colours[2] = {QColor(200, 40, 40), QColor(30, 60, 170)};
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        const QColor& colour = colours[dark];
        // The colour is stored as three fractions from 0 to 1. The red (200, 40, 40) becomes
        // "0.784314,0.156863,0.156863".
        settings.store().setValue(
            "launcherBackgroundColor",
            QString::asprintf("%.6f,%.6f,%.6f", colour.redF(), colour.greenF(), colour.blueF()));
        NotificationCenter::shared().post("LauncherThemeChanged");
        // The change is handled here, while the panel is hidden, so the opening that follows has
        // to pick it up by itself.
        drain();
        open();
        QWidget* window = panel.window();
        drain();
        const QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(image.save(test::screenshotDir() + "/switcher-panel-reopened-" +
                               (dark ? "dark" : "light") + ".png"));
        // The margin left of the first column shows the panel's background.
        const QColor seen = image.pixelColor(3, image.height() / 2);
        // The tolerance of 3 steps out of 255 per channel leaves room for rounding between the
        // stored fractions and the drawn pixel.
        EXPECT_NEAR(seen.red(), colour.red(), 3);
        EXPECT_NEAR(seen.green(), colour.green(), 3);
        EXPECT_NEAR(seen.blue(), colour.blue(), 3);
        close();
    }
    QApplication::setPalette(before);
}

TEST_F(SwitcherWinFixture, AHundredWindowsStayOnTheScreenAndTheSelectionIsAlwaysOnShow) {
    count = 100;
    desktop->setPointer({2000, 500});
    const QRectF visible(1440, 0, 1920, 1040); // the screen under the pointer
    // Each number is cast to a SwitcherSize and stored by its raw value, so the panel reads it as
    // it would a choice made by the user.
    for (const int size : {0, 1, 2}) {
        settings.store().setValue("switcherSize", rawValue(SwitcherSize(size)));
        SCOPED_TRACE(size);
        open();
        QWidget* window = panel.window();
        EXPECT_TRUE(visible.contains(QRectF(window->geometry()))) << "the panel overflows its screen";
        const SwitcherView& view = *panel.view();
        const QRectF shownArea(QPointF(), QSizeF(view.size()));
        // The selection is checked before it moves on, so the one set by the opening counts too.
        // The first column is read afresh at each step, because moving the selection may scroll
        // the view.
        for (int step = 0; step < 100; ++step) {
            const int selected = manager.selectedIndex();
            // shownFrame() gives no frame for an item outside the columns on show, so an empty
            // result means the scrolling did not follow the selection.
            const auto frame = view.grid().shownFrame(selected, view.firstColumn());
            ASSERT_TRUE(frame) << "item " << selected << " is scrolled out of view";
            EXPECT_TRUE(shownArea.contains(*frame));
            // Hit tests follow the scrolling.
            EXPECT_EQ(manager.itemIndex(QRectF(window->geometry()).topLeft() + frame->center()), selected);
            manager.selectNext();
        }
        close();
    }
}

TEST_F(SwitcherWinFixture, AClickTakesThePressedRowWhereverTheButtonComesUp) {
    std::vector<WindowNumber> numbers;
    desktop->addApp({300, "org.example.Notes", "Notes", {}, RunningApp::Policy::Regular});
    for (int i = 0; i < 3; ++i) {
        sim::SimWindow w;
        w.pid = 300;
        w.title = QString("Note %1").arg(i);
        w.frame = QRectF(100 + 40 * i, 100, 400, 300);
        numbers.push_back(desktop->addWindow(w));
    }
    // Replaces the fixture's loader, whose made-up ids match no window on the simulated desktop; a
    // pick can only be seen when a real one becomes active. It refers to the local list of
    // numbers, so it must not run once the test body has ended.
    manager.setLoader([&](bool, SwitcherManager::Deliver deliver) {
        std::vector<SwitcherWindowInfo> items;
        for (WindowNumber number : numbers) {
            SwitcherWindowInfo item;
            item.id = number;
            item.ownerPID = 300;
            item.ownerName = "Notes";
            item.element = number;
            items.push_back(item);
        }
        deliver(items);
    });
    SwitcherManager::Opening pick;
    pick.mouseMode = true;
    pick.isSelectMode = true;
    // The third window is active beforehand, so finding the first one active later proves that the
    // click did it.
    desktop->focus(numbers[2]);
    ASSERT_TRUE(manager.open(pick));
    SwitcherView* view = panel.view();
    const QPoint first = view->grid().items[0].center().toPoint();
    const QPoint second = view->grid().items[1].center().toPoint();
    // Press on row 0, drag to row 1, release there: the first window must become active, since the
    // press decides the row.
    mouse(view, QEvent::MouseButtonPress, first);
    mouse(view, QEvent::MouseMove, second);
    mouse(view, QEvent::MouseButtonRelease, second);
    drain();
    EXPECT_FALSE(manager.isShown());
    EXPECT_EQ(desktop->activeWindow(), numbers[0]) << "the row under the release was taken";

    // A press outside every row picks nothing, wherever it is let go.
    desktop->focus(numbers[2]);
    ASSERT_TRUE(manager.open(pick));
    mouse(view, QEvent::MouseButtonPress, QPoint(2, 2));
    mouse(view, QEvent::MouseButtonRelease, second);
    drain();
    EXPECT_TRUE(manager.isShown());
    EXPECT_EQ(desktop->activeWindow(), numbers[2]);
}

} // namespace
