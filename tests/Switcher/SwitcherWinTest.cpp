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
#include <QPointer>

using namespace vl;

namespace {

// Two screens side by side; the loader hands over as many windows as `count` says, at once.
struct SwitcherWinFixture : ::testing::Test {
    test::ScopedSettings settings;
    std::shared_ptr<sim::SimDesktop> desktop = std::make_shared<sim::SimDesktop>();
    SwitcherManager& manager = SwitcherManager::shared();
    SwitcherWin& panel = SwitcherWin::shared();
    int count = 4;

    void SetUp() override {
        WindowSystem::setShared(desktop);
        desktop->addScreen({0, 0, 1440, 900}, {0, 25, 1440, 875});
        desktop->addScreen({1440, 0, 1920, 1080}, {1440, 0, 1920, 1040});
        desktop->setPointer({700, 400});
        panel.attach();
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
    void TearDown() override {
        manager.hide();
        drain();
        panel.release();
        drain();
        manager.setLoader({});
        manager.setPanel({});
        WindowSystem::setShared(nullptr);
    }
    static void drain() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void open() {
        ASSERT_TRUE(manager.open(SwitcherManager::shortcutOpening()));
        ASSERT_TRUE(manager.isShown());
    }
    void close() {
        manager.hide();
        drain();
        ASSERT_FALSE(manager.isShown());
    }
    // Where the panel belongs: centred in the visible frame of the screen under the pointer.
    static QPoint centredIn(const QRectF& visible, const QSize& size) {
        return QPointF(visible.center().x() - size.width() * 0.5, visible.center().y() - size.height() * 0.5)
            .toPoint();
    }
};

TEST_F(SwitcherWinFixture, OneWindowServesEveryOpeningWithTheSizeAndPlaceOfThatOpening) {
    open();
    QPointer<QWidget> first = panel.window();
    ASSERT_TRUE(first);
    const auto id = std::uint64_t(first->winId());
    EXPECT_TRUE(first->isVisible());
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
    desktop->setPointer({2000, 500});
    open();
    EXPECT_EQ(panel.window(), first.data());
    EXPECT_EQ(std::uint64_t(first->winId()), id);
    EXPECT_TRUE(first->isVisible());
    const QSize large =
        switcherGrid(11, SwitcherSize::large, Switcher::width(), Switcher::maxItemsPerColumn())
            .panelSize.toSize();
    ASSERT_NE(large, small);
    EXPECT_EQ(first->size(), large);
    EXPECT_EQ(panel.view()->size(), large);
    EXPECT_EQ(first->pos(), centredIn({1440, 0, 1920, 1040}, large));
    const QRectF frame = QRectF(first->geometry());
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
    StringTable::setLaunchLanguage(before);
    EXPECT_NE(german, english);
    EXPECT_TRUE(german.endsWith(QStringLiteral("Umschalter")));
    EXPECT_TRUE(OwnWindowRegistry::contains(id, german)) << "the registry knows the new title";
}

TEST_F(SwitcherWinFixture, ClosedFromOutsideOrGivingWayItHidesThroughTheModelAndStays) {
    struct Case {
        const char* name;
        std::function<void()> closeIt;
    };
    const Case cases[] = {
        {"the window manager closes the window", [this] { panel.window()->close(); }},
        {"another feature opened something",
         [] {
             NotificationCenter::shared().post("FunctionExecuted", {{"source", "Launcher"}});
         }},
        {"the active desktop changed", [this] { panel.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        QPointer<QWidget> window = panel.window();
        c.closeIt();
        drain();
        EXPECT_FALSE(manager.isShown());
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
    drain();
    EXPECT_TRUE(manager.isShown());
}

TEST_F(SwitcherWinFixture, ReleasingDropsTheWindowAndTheNextOpeningBuildsAnother) {
    open();
    QPointer<QWidget> first = panel.window();
    const auto id = std::uint64_t(first->winId());
    panel.release();
    drain();
    EXPECT_FALSE(first) << "deleted";
    EXPECT_FALSE(SwitcherWin::isOwnWindow(id));
    EXPECT_FALSE(manager.isShown());
    manager.hide();
    open();
    ASSERT_TRUE(panel.window());
    EXPECT_TRUE(panel.window()->isVisible());
    EXPECT_TRUE(SwitcherWin::isOwnWindow(std::uint64_t(panel.window()->winId())));
}

} // namespace

namespace {

// The kept window follows a theme change made while it waited hidden; both looks are saved as
// <build>/screenshots/switcher-panel-reopened-light.png and -dark.png.
TEST_F(SwitcherWinFixture, AThemeChangeWhileHiddenShowsAtTheNextOpening) {
    const QPalette before = QApplication::palette();
    QColor backgrounds[2];
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        open();
        QWidget* window = panel.window();
        drain();
        const QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(image.save(test::screenshotDir() + "/switcher-panel-reopened-" +
                               (dark ? "dark" : "light") + ".png"));
        // The margin left of the first column shows the panel's background.
        backgrounds[dark] = image.pixelColor(3, image.height() / 2);
        const QColor expected = (dark ? darkPalette() : lightPalette()).color(QPalette::Window);
        EXPECT_NEAR(backgrounds[dark].red(), expected.red(), 3);
        EXPECT_NEAR(backgrounds[dark].green(), expected.green(), 3);
        EXPECT_NEAR(backgrounds[dark].blue(), expected.blue(), 3);
        close();
    }
    QApplication::setPalette(before);
    EXPECT_NE(backgrounds[0], backgrounds[1]);
}

} // namespace
