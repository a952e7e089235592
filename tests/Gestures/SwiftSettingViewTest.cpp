// The gesture settings window with its mouse and keyboard tabs, the mouse sections, and the
// path overlay (light and dark pictures under build/screenshots/).
#include "GestureTestSupport.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Components/CustomSlider.h"
#include "Components/ModeButtonLabel.h"
#include "Components/SegmentedControl.h"
#include "Components/SwitchToggle.h"
#include "Gestures/SwiftKeyboard.h"
#include "Gestures/SwiftMouse.h"
#include "Gestures/SwiftMouseExcludeSection.h"
#include "Gestures/SwiftMouseGeneralSection.h"
#include "Gestures/SwiftMouseGestureSection.h"
#include "Gestures/SwiftMouseManager.h"
#include "Gestures/SwiftMouseMonitor.h"
#include "Gestures/SwiftMouseOverlayView.h"
#include "Gestures/SwiftSettingView.h"
#include "Gestures/SwiftSettingWin.h"
#include "Input/InputEventManager.h"
#include "Platform/Sim/SimInput.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>

using namespace vl;
using namespace vl::test;

namespace {

using A = SwiftKeyboardAction;
using G = SwiftMouseGesture;

// Starts each test from a full set of stored defaults and counts the announced mouse changes. The
// hooks read the fixture's members through this, so a test can change launcherOn or links midway
// and the next call sees it.
class SwiftSettingViewTest : public GestureTest {
protected:
    void SetUp() override {
        GestureTest::SetUp();
        auto& hooks = gestureHooks();
        hooks.isLauncherEnabled = [this] { return launcherOn; };
        hooks.isSpaceEnabled = [] { return true; };
        hooks.isSlideEnabled = [] { return true; };
        hooks.isSwitcherEnabled = [] { return true; };
        hooks.links = [this] { return links; };
        observations.push_back(NotificationCenter::shared().observe(
            "SwiftMouseConfigChanged", [this](const QVariantMap&) { ++mouseChanges; }));
        // Defaults as a first start writes them.
        settings().setValue("swiftMouse", true);
        // With this off, the keyboard tab opens covered.
        settings().setValue("swiftKeyboard", false);
        settings().setValue("swiftMouseDistance", 20.1);
        settings().setValue("swiftMousePathOpacity", 0.85);
        // Leaves minimize on down, close on rightDown, launcher on left and switcher on up. The
        // tests below rely on these holders.
        for (A action : kSwiftKeyboardActions)
            settings().setValue(SwiftMouse::settingsKey(action),
                                rawValue(SwiftMouse::defaultGesture(action)));
    }
    void TearDown() override {
        // The window is shared between tests. It is closed and drained while the fixture still
        // stands, because the hooks it may call point into this object.
        SwiftSettingWin::shared().close();
        drain();
        GestureTest::TearDown();
    }

    // The bindings are loaded at the moment of the call, so a test must write its settings before
    // it makes the section.
    std::unique_ptr<SwiftMouseGestureSection> makeSection() {
        return std::make_unique<SwiftMouseGestureSection>(12, QColor(255, 149, 0), QColor(175, 82, 222),
                                                          SwiftMouseBindings::load());
    }
    static G picked(QComboBox* picker) {
        return picker->currentIndex() < 0 ? G(-1) : G(picker->currentData().toInt());
    }
    // The menu entries carry the gesture as an int in their data; findData() gives -1 for one that
    // is not in the menu.
    static bool offers(QComboBox* picker, G gesture) { return picker->findData(int(gesture)) >= 0; }

    bool launcherOn = true;
    int mouseChanges = 0;
    std::vector<GestureLink> links;
};

TEST_F(SwiftSettingViewTest, TheWindowOpensOnTheAskedTabAndIsRebuiltNotDoubled) {
    auto& holder = SwiftSettingWin::shared();
    holder.show("mouse");
    ASSERT_NE(holder.page(), nullptr);
    EXPECT_EQ(holder.page()->selectedTab(), "mouse");
    QWidget* first = holder.window();
    // The launcher settings open it on the keyboard tab, its shortcut section on the features tab.
    holder.showKeyboardFeatures();
    // Asking for another tab while the window is open switches the tab in the same window.
    EXPECT_EQ(holder.window(), first);
    EXPECT_EQ(holder.page()->selectedTab(), "keyboard");
    ASSERT_NE(holder.page()->keyboardShortcutSection(), nullptr);
    holder.page()->keyboardShortcutSection()->loadData();
    EXPECT_EQ(holder.page()->keyboardShortcutSection()->selectedTab(),
              SwiftKeyboardShortcutSection::featuresTab);
    // Keyboard gestures off: covered; switching on stores, announces and uncovers.
    EXPECT_TRUE(holder.page()->sectionsCovered());
    holder.page()->enableSwitch()->click();
    EXPECT_TRUE(settings().boolOr("swiftKeyboard", false));
    EXPECT_FALSE(holder.page()->sectionsCovered());
    // Closing drops window and page; the next show builds new ones.
    holder.close();
    drain();
    EXPECT_EQ(holder.window(), nullptr);
    // Comparing with first would prove nothing here, since a new window may be given the address
    // of the destroyed one.
    holder.show("mouse");
    EXPECT_NE(holder.page(), nullptr);
}

TEST_F(SwiftSettingViewTest, OneObserverFollowsTheMouseSettingsAndGoesWithTheWindow) {
    auto& holder = SwiftSettingWin::shared();
    holder.show("mouse");
    // This pointer is good only until close() below.
    auto* page = holder.page();
    ASSERT_NE(page->mouseGeneralSection(), nullptr);
    // Shown values are the stored ones less 0.1; a change elsewhere reaches the page.
    EXPECT_DOUBLE_EQ(page->mouseGeneralSection()->distance(), 20.0);
    EXPECT_TRUE(page->mouseGeneralSection()->opacityLabel()->text().endsWith(": 75%"));
    // The values are written first and announced after, because the page picks them up on the
    // announcement: 60.1 then shows as 60.0.
    settings().setValue("swiftMouseDistance", 60.1);
    settings().setValue("swiftMouseClose", "leftUp");
    NotificationCenter::shared().post("SwiftMouseConfigChanged");
    EXPECT_DOUBLE_EQ(page->mouseGeneralSection()->distance(), 60.0);
    EXPECT_EQ(page->mouseGestureSection()->bindings().of(A::close), G::leftUp);
    // Showing it again keeps the one page and its one observer.
    holder.show("mouse");
    EXPECT_EQ(holder.page(), page);
    settings().setValue("swiftMouseClose", "upRight");
    NotificationCenter::shared().post("SwiftMouseConfigChanged");
    EXPECT_EQ(page->mouseGestureSection()->bindings().of(A::close), G::upRight);
    holder.close();
    drain();
    // There is nothing to assert: an observer left behind would run on a destroyed page, and the
    // test would fail by crashing.
    NotificationCenter::shared().post("SwiftMouseConfigChanged"); // nothing left to call
}

TEST_F(SwiftSettingViewTest, TheGeneralSectionStoresTheShownValuePlusATenth) {
    // The section is given shown values, 20 and 0.75, while the settings hold 20.1 and 0.85.
    SwiftMouseGeneralSection section(QColor(0, 122, 255), 12, 20, 0.75);
    EXPECT_TRUE(section.distanceLabel()->text().endsWith(": 20"));
    mouseChanges = 0;
    // The signal is emitted by hand in place of a drag. One written value makes exactly one
    // announcement.
    emit section.distanceSlider()->valueWritten(30);
    EXPECT_DOUBLE_EQ(settings().doubleOr("swiftMouseDistance", 0), 30.1);
    EXPECT_EQ(mouseChanges, 1);
    // Zero is stored as 0.1, and taking the tenth off on reading gives zero back.
    emit section.opacitySlider()->valueWritten(0);
    EXPECT_DOUBLE_EQ(settings().doubleOr("swiftMousePathOpacity", 0), 0.1);
    emit section.opacitySlider()->valueWritten(1);
    EXPECT_TRUE(section.opacityLabel()->text().endsWith(": 100%"));
    // The leading space rules out padding such as "05%", and the ending "25" below rules out
    // decimals such as "25.0".
    EXPECT_EQ(SwiftMouseGeneralSection::pathOpacityText(0.05).right(3), QString(" 5%"));
    EXPECT_EQ(SwiftMouseGeneralSection::distanceText(25).right(2), QString("25"));
}

TEST_F(SwiftSettingViewTest, AGestureHasOneHolder) {
    auto section = makeSection();
    // The same gesture again: nothing written, nothing announced.
    mouseChanges = 0;
    // Minimize already holds down from SetUp.
    section->selectGesture(G::down, A::minimize);
    EXPECT_EQ(mouseChanges, 0);
    // Minimize takes close's gesture: close is left with none and its modes go inert.
    section->selectGesture(G::rightDown, A::minimize);
    // Two settings change, minimize and close, but they are announced together once.
    EXPECT_EQ(mouseChanges, 1);
    EXPECT_EQ(text("swiftMouseMinimize"), "rightDown");
    EXPECT_EQ(text("swiftMouseClose"), "none");
    EXPECT_FALSE(section->modeButton(SwiftCloseMode::force)->isEnabled());
    // A link takes an action's gesture; an action takes a link's.
    section->setLinkGesture(7, G::left);
    // The gesture left passes from the launcher to link 7, then to link 8, then to focus. Each
    // step must clear the holder before it, whether that is an action or a link.
    EXPECT_EQ(text("swiftMouseLauncher"), "none");
    section->setLinkGesture(8, G::left);
    EXPECT_EQ(section->linkGesture(7), G::none);
    section->selectGesture(G::left, A::focus);
    EXPECT_EQ(section->linkGesture(8), G::none);
    // The section's own bindings are current at once, but the rows in the store can be checked
    // only after its writes have settled.
    settleStore();
    EXPECT_TRUE(store().getSwiftMouseLinks().isEmpty()); // a link without a gesture has no row
    section->setLinkGesture(9, G::up);                   // the switcher's
    settleStore();
    EXPECT_EQ(store().getSwiftMouseLinks().value(9), "up");
    EXPECT_EQ(text("swiftMouseSwitcher"), "none");
}

TEST_F(SwiftSettingViewTest, OutsideSelectModeTheSwitchersTwoPartGesturesAreReserved) {
    // The mode must be set before the section is made. With the switcher on right, the gestures
    // that begin with right, rightUp and rightDown, leave the other actions' menus, while the
    // switcher's own menu keeps them.
    settings().setValue("switcherMode", "switch");
    settings().setValue("swiftMouseSwitcher", "right");
    auto section = makeSection();
    EXPECT_FALSE(offers(section->actionPicker(A::minimize), G::rightUp));
    EXPECT_FALSE(offers(section->actionPicker(A::minimize), G::rightDown));
    EXPECT_TRUE(offers(section->actionPicker(A::switcher), G::rightDown));
    // Close keeps its reserved gesture but shows no symbol.
    EXPECT_EQ(section->bindings().of(A::close), G::rightDown);
    // SetUp gave close rightDown. The binding stays, but its menu has no such entry any more, so
    // the index is -1.
    EXPECT_EQ(section->actionPicker(A::close)->currentIndex(), -1);
    // On a two-part gesture the switcher no longer reserves the others. Minimize is offered
    // rightDown again even though close holds it, since a menu also lists gestures that are taken.
    section->selectGesture(G::rightUp, A::switcher);
    EXPECT_TRUE(offers(section->actionPicker(A::minimize), G::rightDown));
    // The mode is written before the next selectGesture(), so the menus checked afterwards follow
    // it. In select mode right reserves nothing.
    settings().setValue("switcherMode", "select");
    section->selectGesture(G::right, A::switcher);
    EXPECT_TRUE(offers(section->actionPicker(A::minimize), G::rightUp));
    // With the launcher off, its menu and the links tab are inert.
    launcherOn = false;
    // The hook reads launcherOn when it is asked, so the flag is turned first and the tab set
    // again before the controls are checked. Only the launcher's parts go inert; focus stays
    // usable.
    section->setSelectedTab(0);
    EXPECT_FALSE(section->actionPicker(A::launcher)->isEnabled());
    EXPECT_FALSE(section->tabButton(SwiftMouseGestureSection::linksTab)->isEnabled());
    EXPECT_TRUE(section->actionPicker(A::focus)->isEnabled());
}

TEST_F(SwiftSettingViewTest, TheExclusionListSwitchesEntriesAndScrollsFromFive) {
    SwiftMouseExcludeSection section(QColor(255, 59, 48), 12);
    QTemporaryDir apps;
    const QString entry = apps.filePath("org.example.Paint.desktop");
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nName=Paint Studio\nType=Application\nExec=paint\n");
    // Closing writes out the buffered text, so the section finds a complete entry when it reads
    // the file.
    file.close();
    section.addChosenApplication(entry);
    section.addChosenApplication(apps.filePath("notes.txt")); // no application: ignored
    drain();
    auto& manager = SwiftMouseManager::shared();
    ASSERT_EQ(manager.excludedApps().size(), 1);
    // The title comes from the file name without its ending, not from the entry's Name, "Paint
    // Studio".
    EXPECT_EQ(manager.excludedApps().front().title, "org.example.Paint"); // the entry's file name
    EXPECT_TRUE(manager.isExcluded("org.example.paint"));
    // Toggling acts on the lookup at once, while the entry's enabled flag is checked after a
    // drain. The entry stays in the list.
    section.toggleApplication(manager.excludedApps().front());
    EXPECT_FALSE(manager.isExcluded("org.example.paint"));
    drain();
    EXPECT_FALSE(manager.excludedApps().front().enabled);
    EXPECT_EQ(section.scrollArea(), nullptr);
    // These four and the switched-off Paint make five, the count at which the scroll area appears.
    for (int i = 0; i < 4; ++i)
        store().addSwiftMouseExcludedApp(QString("App %1").arg(i), QString("org.example.App%1").arg(i));
    // The applications went straight into the store, so the manager has to load them before the
    // section can show them.
    manager.loadExcludedApps();
    drain();
    EXPECT_NE(section.scrollArea(), nullptr);
}

// The page as its window shows it, one tab at a time.
std::unique_ptr<QWidget> page(const QString& tab) {
    // Builds a new view on each call and gives it to the caller. No window sizes it here, so
    // adjustSize() does.
    auto view = std::make_unique<SwiftSettingView>(tab, std::nullopt);
    view->adjustSize();
    return view;
}

TEST_F(SwiftSettingViewTest, Screenshots) {
    // Uncovers the keyboard tab for its picture.
    settings().setValue("swiftKeyboard", true);
    store().addSwiftMouseExcludedApp("org.example.Paint", "org.example.Paint");
    settleStore();
    SwiftMouseManager::shared().loadExcludedApps();
    drain();
    EXPECT_TRUE(saveScreenshots("swift-settings-mouse", [] { return page("mouse"); }));
    EXPECT_TRUE(saveScreenshots("swift-settings-keyboard", [] { return page("keyboard"); }));
    // The overlay mid-stroke, over a window's background so the line shows in the picture.
    EXPECT_TRUE(saveScreenshots("swift-mouse-overlay", [] {
        auto backdrop = std::make_unique<QWidget>();
        backdrop->setAutoFillBackground(true);
        backdrop->resize(360, 260);
        // The backdrop is the view's parent and deletes it, so returning the backdrop hands over
        // both.
        auto* view = new SwiftMouseOverlayView(backdrop.get());
        view->setGeometry(backdrop->rect());
        view->begin({60, 40}, QApplication::palette().color(QPalette::Highlight), 0.75);
        // The x swings between 61.5 and 58.5 from step to step, as y is a multiple of 20 only
        // every second time. This gives the line a slight unevenness; the loop below does the same
        // with y.
        for (int y = 50; y <= 200; y += 10)
            view->addPoint({60 + (y % 20 ? 1.5 : -1.5), qreal(y)});
        for (int x = 70; x <= 300; x += 10)
            view->addPoint({qreal(x), 200 + (x % 20 ? 1.0 : -1.0)});
        return backdrop;
    }));
}

TEST_F(SwiftSettingViewTest, TheMouseTabSaysWhenAnotherProgramHoldsTheRightButton) {
    auto input = std::make_shared<sim::SimInput>();
    // The page looks at the shared monitor and not at one of the test's own, so the simulated
    // source goes into the shared manager before start() claims the button.
    InputEventManager::shared().setSource(input);
    auto& monitor = SwiftMouseMonitor::shared();
    input->setRightButtonHeldElsewhere(true);
    monitor.start();
    {
        SwiftSettingView view("mouse", std::nullopt);
        ASSERT_NE(view.buttonNotice(), nullptr);
        // The view is never shown, so isVisible() would be false in any case. isVisibleTo() tells
        // whether the notice would appear along with its view.
        EXPECT_TRUE(view.buttonNotice()->isVisibleTo(&view));
        EXPECT_EQ(view.buttonNotice()->text(), localized("swift.mouse.settings.button_unavailable"));
    }
    // Has to come before stop(), while the claim is still refused, or the picture would lack the
    // notice.
    EXPECT_TRUE(saveScreenshots("swift-settings-mouse-button-held", [] { return page("mouse"); }));
    // Stopping and starting again makes a new claim, which now succeeds.
    monitor.stop();
    input->setRightButtonHeldElsewhere(false);
    monitor.start();
    {
        SwiftSettingView view("mouse", std::nullopt);
        EXPECT_FALSE(view.buttonNotice()->isVisibleTo(&view));
        // The page open, the other program takes the button and lets it go again: the notice
        // follows within a look.
        input->setRightButtonHeldElsewhere(true);
        // Moves the test's clock on by one interval, so the page looks again without any real
        // waiting.
        clock->advance(SwiftSettingView::buttonNoticeInterval);
        EXPECT_TRUE(view.buttonNotice()->isVisibleTo(&view));
        input->setRightButtonHeldElsewhere(false);
        clock->advance(SwiftSettingView::buttonNoticeInterval);
        EXPECT_FALSE(view.buttonNotice()->isVisibleTo(&view));
    }
    // The monitor and the manager outlive this test. It stops the one and clears the other's
    // listeners and source, so that later tests don't run on this simulated input.
    monitor.stop();
    InputEventManager::shared().removeAllListeners();
    InputEventManager::shared().setSource(nullptr);
}

} // namespace
