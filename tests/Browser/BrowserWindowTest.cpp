// The registry and the window controller on the offscreen desktop with a page that needs no
// engine: toggles and their debounce, keep-alive, flags, the stored frame, outside clicks,
// Escape and Ctrl+W, screen changes, and the page rules of the window's model.
#include "Base/Clock.h"
#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Browser/BrowserMoreMenu.h"
#include "Browser/BrowserToolbarControls.h"
#include "Browser/BrowserWindowController.h"
#include "Browser/BrowserWindowState.h"
#include "Browser/Engine/PageServer.h"
#include "Browser/LauncherBrowserView.h"
#include "Browser/LauncherBrowserWin.h"
#include "Browser/ProxySettings.h"
#include "Browser/RemoteEngine.h"
#include "Browser/WebViewModel.h"
#include "BrowserTestSupport.h"
#include "Input/InputEventManager.h"
#include "RecordingEngine.h"
#include "Services/AppPrompts.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <string_view>
#include <thread>

#include <sys/socket.h>

using namespace vl;

namespace {

const QString kUrl = QStringLiteral("https://example.test/home");
const QRectF kScreen(0, 0, 1920, 1080);

class BrowserWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_shared<ManualClock>();
        Clock::setShared(clock_);
        ASSERT_TRUE(dir_.isValid());
        SettingsStore::useFile(dir_.filePath("defaults.json"));
        auto& hooks = browserHooks();
        hooks.link = [this](const QString& path) -> std::optional<BrowserLink> {
            const auto found = links_.find(path);
            if (found == links_.end()) return std::nullopt;
            return found->second;
        };
        hooks.updateWindowState = [this](const QString& path, std::optional<QString> state) {
            stored_.push_back(state.value_or(QString()));
            links_[path].windowState = state;
        };
        hooks.updatePinned = [this](const QString& path, bool v) {
            calls_.push_back("pin " + path + " " + QString::number(v));
        };
        hooks.updateKeepAlive = [this](const QString& path, bool v) {
            calls_.push_back("keepAlive " + QString::number(v));
            links_[path].keepAlive = v;
        };
        hooks.updateMobileMode = [this](const QString&, bool v) {
            calls_.push_back("mobile " + QString::number(v));
        };
        hooks.updateShowInMenuBar = [this](const QString&, bool v) {
            calls_.push_back("menubar " + QString::number(v));
        };
        hooks.visibleFrames = [this] { return screens_; };
        hooks.mainVisibleFrame = [this]() -> std::optional<QRectF> {
            return screens_.empty() ? std::nullopt : std::optional(screens_.front());
        };
        hooks.openExternally = [this](const QUrl& url) { opened_.push_back(url); };
        hooks.chooseSavePath = [this](const QString& name, QWidget*) {
            suggested_.push_back(name);
            return savePath_;
        };
        BrowserLink link;
        link.path = kUrl;
        link.title = QStringLiteral("Example");
        links_[kUrl] = link;
    }
    void TearDown() override {
        registry_.reset();
        QApplication::processEvents();
        Clock::setShared(nullptr);
        SettingsStore::useFile({});
    }

    BrowserWindowController& open(const QString& url = kUrl) {
        registry_->toggleBrowser(url, QStringLiteral("Example"), false);
        BrowserWindowController* controller = registry_->controller(url);
        EXPECT_NE(controller, nullptr);
        EXPECT_TRUE(test::waitUntil([&] { return controller->hasEventMonitors(); }));
        return *controller;
    }
    void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    test::FakePage& page() { return *fake_.pages.back(); }

    test::FakeBrowserHooks fake_;
    std::shared_ptr<ManualClock> clock_;
    QTemporaryDir dir_;
    std::unique_ptr<LauncherBrowserWin> registry_ = std::make_unique<LauncherBrowserWin>();
    std::map<QString, BrowserLink> links_;
    std::vector<QRectF> screens_{kScreen};
    std::vector<QString> stored_;
    std::vector<QString> calls_;
    std::vector<QUrl> opened_;
    std::vector<QString> suggested_;
    QString savePath_;
};

} // namespace

TEST_F(BrowserWindowTest, ToggleHidesAndTheDebounceIgnoresAQuickSecondToggle) {
    BrowserWindowController& controller = open();
    EXPECT_TRUE(controller.window()->isVisible());
    EXPECT_EQ(page().loads, (std::vector<QUrl>{QUrl(kUrl)}));

    registry_->toggleBrowser(kUrl, "Example", false); // visible: hides (closes, no keep-alive)
    settle();
    EXPECT_EQ(registry_->controller(kUrl), nullptr);
    clock_->advance(0.1);
    registry_->toggleBrowser(kUrl, "Example", false); // 0.1 s after the hide: ignored
    EXPECT_EQ(registry_->controller(kUrl), nullptr);
    clock_->advance(0.1);
    registry_->toggleBrowser(kUrl, "Example", false); // 0.2 s: opens anew, the page loads afresh
    ASSERT_NE(registry_->controller(kUrl), nullptr);
    EXPECT_EQ(fake_.pages.size(), 2u);
    EXPECT_EQ(page().loads.size(), 1u);
}

// An engine that starts when the test says so.
struct SlowEngine {
    explicit SlowEngine(std::function<int()> paintsSoFar) {
        browserHooks().engineStarted = [this] { return up; };
        browserHooks().startEngine = [this, paintsSoFar](std::function<void()> ready) {
            paintsWhenAsked.push_back(paintsSoFar());
            waiting.push_back(std::move(ready));
        };
        browserHooks().watchEngineLoss = [this](QObject* owner, std::function<void()> lost) {
            lossWatchers.emplace_back(owner, std::move(lost));
        };
    }
    void start() {
        up = true;
        for (auto& ready : std::exchange(waiting, {}))
            ready();
    }
    // The engine's process went: its pages are dead, each living window hears of it.
    void lose() {
        up = false;
        for (auto& [owner, lost] : lossWatchers)
            if (owner) lost();
    }
    bool up = false;
    std::vector<std::function<void()>> waiting;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> lossWatchers;
    std::vector<int> paintsWhenAsked;
};

// Counts the paints of the widgets it watches.
struct PaintCounter : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

TEST_F(BrowserWindowTest, TheFirstWindowShowsItsLoadingStateUntilTheEngineIsUpThenThePage) {
    PaintCounter counter;
    SlowEngine engine([&] { return counter.paints; });
    registry_->toggleBrowser(kUrl, QStringLiteral("Example"), false);
    BrowserWindowController* controller = registry_->controller(kUrl);
    ASSERT_NE(controller, nullptr);
    LauncherBrowserView& view = *controller->view();
    ASSERT_NE(view.loadingView(), nullptr);
    view.installEventFilter(&counter);

    // The window is up with its toolbar and the loading state; the engine is asked only once
    // that has been painted, and no page exists before it is up.
    ASSERT_TRUE(test::waitUntil([&] { return !engine.waiting.empty(); }));
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_TRUE(view.loadingView()->isVisible());
    EXPECT_TRUE(view.loadingView()->isAnimating());
    EXPECT_TRUE(view.showsTitle());
    EXPECT_GT(engine.paintsWhenAsked.front(), 0);
    settle();
    EXPECT_TRUE(fake_.pages.empty());
    EXPECT_EQ(engine.waiting.size(), 1u); // asked once, however often it paints

    // A switch to mobile while loading reaches the page once it exists.
    view.button("iphone")->click();
    // A menu the user has open meanwhile (the tray's) stays open as the page comes: Qt closes
    // every open menu when a window of the app shows.
    QMenu menu;
    menu.addAction(QStringLiteral("Preferences"));
    menu.popup(QPoint(40, 40));
    ASSERT_TRUE(menu.isVisible());
    engine.start();
    ASSERT_TRUE(test::waitUntil([&] { return !fake_.pages.empty(); }));
    EXPECT_EQ(view.loadingView(), nullptr);
    EXPECT_TRUE(page().widget()->isVisible());
    EXPECT_EQ(page().loads, (std::vector<QUrl>{QUrl(kUrl)}));
    EXPECT_TRUE(page().userAgent.contains("Mobile"));
    settle();
    EXPECT_TRUE(menu.isVisible());
    menu.close();

    // A later window, the engine up: its page at once, no loading state, no start asked.
    const QString other = QStringLiteral("https://other.test/");
    links_[other].path = other;
    registry_->toggleBrowser(other, QStringLiteral("Other"), false);
    ASSERT_NE(registry_->controller(other), nullptr);
    EXPECT_EQ(registry_->controller(other)->view()->loadingView(), nullptr);
    EXPECT_EQ(fake_.pages.size(), 2u);
    EXPECT_EQ(engine.paintsWhenAsked.size(), 1u);
}

// The engine's process goes while a window shows its page: the window shows its loading state,
// asks for the engine again, and once that is up shows a new page where the old one was, the
// keyboard on it as on the first.
TEST_F(BrowserWindowTest, AWindowWhoseEngineWasLostWaitsForTheNextAndComesBackWhereItWas) {
    SlowEngine engine([] { return 0; });
    BrowserWindowController& controller = open();
    LauncherBrowserView& view = *controller.view();
    ASSERT_TRUE(test::waitUntil([&] { return engine.waiting.size() == 1; }));
    engine.start();
    ASSERT_TRUE(test::waitUntil([&] { return fake_.pages.size() == 1; }));
    // The window's keyboard goes to the page (as soon as it is the active window).
    EXPECT_EQ(controller.window()->focusWidget(), page().label);
    const QUrl deeper(QStringLiteral("https://example.test/home/deeper"));
    page().current = deeper;
    page().events.loadFinished(true);
    QPointer<QLabel> lostPage = page().label;

    engine.lose();
    ASSERT_NE(view.loadingView(), nullptr);
    EXPECT_TRUE(view.loadingView()->isVisible());
    EXPECT_FALSE(lostPage) << "the dead page's widget left the window";
    ASSERT_TRUE(test::waitUntil([&] { return engine.waiting.size() == 1; }));
    engine.lose(); // lost again while starting: the window goes on waiting, asked once
    settle();
    EXPECT_EQ(engine.waiting.size(), 1u);

    engine.start();
    ASSERT_TRUE(test::waitUntil([&] { return fake_.pages.size() == 2; }));
    EXPECT_EQ(view.loadingView(), nullptr);
    EXPECT_EQ(page().loads, std::vector<QUrl>{deeper});
    EXPECT_TRUE(page().widget()->isVisible());
    EXPECT_EQ(controller.window()->focusWidget(), page().label);
}

TEST_F(BrowserWindowTest, AWindowClosedOrHiddenWhileTheEngineStartsIsLeftAloneOrGetsItsPage) {
    SlowEngine engine([] { return 0; });
    // Closed (no keep-alive) before the engine is up: nothing is put into the deleted window.
    BrowserWindowController& closing = open();
    QPointer<QWidget> closed = closing.window();
    ASSERT_TRUE(test::waitUntil([&] { return engine.waiting.size() == 1; }));
    registry_->toggleBrowser(kUrl, "Example", false);
    ASSERT_TRUE(test::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return registry_->controller(kUrl) == nullptr && !closed;
    }));
    engine.start();
    settle();
    EXPECT_TRUE(fake_.pages.empty());

    // Hidden with keep-alive before the engine is up: the hidden window gets its page and
    // shows it when it comes back.
    engine.up = false;
    links_[kUrl].keepAlive = true;
    clock_->advance(0.3);
    BrowserWindowController& kept = open();
    ASSERT_TRUE(test::waitUntil([&] { return engine.waiting.size() == 1; }));
    kept.hideWindow(false);
    settle();
    engine.start();
    ASSERT_EQ(fake_.pages.size(), 1u);
    EXPECT_EQ(kept.view()->loadingView(), nullptr);
    clock_->advance(0.3);
    registry_->toggleBrowser(kUrl, "Example", false);
    EXPECT_TRUE(test::waitUntil([&] { return kept.window()->isVisible(); }));
    EXPECT_TRUE(page().widget()->isVisible());
    EXPECT_EQ(page().loads.size(), 1u);
}

TEST_F(BrowserWindowTest, KeepAliveHidesAndKeepsThePageWhileOtherwiseTheWindowCloses) {
    links_[kUrl].keepAlive = true;
    BrowserWindowController& controller = open();
    test::FakePage* first = &page();
    controller.hideWindow(false);
    settle();
    EXPECT_EQ(registry_->controller(kUrl), &controller);
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_FALSE(controller.hasEventMonitors());
    clock_->advance(0.3);
    registry_->toggleBrowser(kUrl, "Example", false);
    EXPECT_TRUE(test::waitUntil([&] { return controller.window()->isVisible(); }));
    EXPECT_EQ(&page(), first); // same page, not loaded again
    EXPECT_EQ(first->loads.size(), 1u);

    // Keep-alive switched off while shown: the next hide closes and blanks the page.
    controller.view()->button("infinity")->click();
    EXPECT_FALSE(controller.keepAlive());
    EXPECT_EQ(calls_.back(), "keepAlive 0");
    controller.hideWindow(false);
    settle();
    EXPECT_EQ(registry_->controller(kUrl), nullptr);
}

// Closing every window (the app quits) destroys each window only after its controller has let go
// of it: while it is destroyed it is a plain widget, and its last events must not reach a
// controller that still takes it for a browser window.
TEST_F(BrowserWindowTest, ClosingAllLetsGoOfEachWindowBeforeItIsDestroyed) {
    BrowserWindowController& controller = open();
    ASSERT_TRUE(controller.hasEventMonitors());
    bool stillHeld = true;
    // Destroyed with the window's children, in the middle of the window's own end.
    auto* child = new QObject(controller.window());
    QObject::connect(child, &QObject::destroyed,
                     [&] { stillHeld = controller.window() || controller.view(); });
    registry_->closeAll();
    EXPECT_FALSE(stillHeld);
    EXPECT_EQ(registry_->count(), 0u);
}

TEST_F(BrowserWindowTest, StoredFlagsOpenActiveAndTogglesReportEachPress) {
    BrowserLink& link = links_[kUrl];
    link.keepAlive = link.isMobileMode = link.showInMenuBar = link.isPinned = true;
    link.zoom = 1.5;
    BrowserWindowController& controller = open();
    LauncherBrowserView& view = *controller.view();
    for (const char* symbol : {"pin", "infinity", "menubar.arrow.up.rectangle", "iphone"})
        EXPECT_TRUE(view.button(symbol)->isActive()) << symbol;
    EXPECT_TRUE(controller.isPinned() && controller.keepAlive() && controller.isMobileMode());
    EXPECT_EQ(page().zoomFactor, 1.5);
    EXPECT_TRUE(page().userAgent.contains("Mobile"));
    // Pinned: the window buttons show; unpinning hides them at once.
    EXPECT_NE(view.button("xmark"), nullptr);
    view.button("pin")->click();
    EXPECT_EQ(view.button("xmark"), nullptr);
    EXPECT_EQ(view.button("minus"), nullptr);
    view.button("pin")->click();
    view.button("menubar.arrow.up.rectangle")->click();
    const int reloadsBefore = page().reloads;
    view.button("iphone")->click();
    EXPECT_EQ(calls_,
              (std::vector<QString>{"pin " + kUrl + " 0", "pin " + kUrl + " 1", "menubar 0", "mobile 0"}));
    EXPECT_FALSE(page().userAgent.contains("Mobile"));
    EXPECT_EQ(page().reloads, reloadsBefore + 1);
    // A fresh page cannot go back.
    EXPECT_FALSE(view.button("chevron.left")->isEnabled());
}

TEST_F(BrowserWindowTest, StoredFrameIsUsedOnlyWhenSoundAndTheShownFrameIsStoredBack) {
    struct Case {
        const char* stored;
        QRect expected;
    };
    const QRect centred(460, 140, 1000, 800);
    for (const Case c : {Case{"100.0,120.0,800.0,600.0", QRect(100, 120, 800, 600)}, Case{"1,2,3", centred},
                         Case{"5000.0,100.0,800.0,600.0", centred}, Case{"100,100,200,100", centred},
                         Case{"-100.0,700.0,800.0,600.0", QRect(0, 480, 800, 600)}}) {
        links_[kUrl].windowState = QString::fromLatin1(c.stored);
        stored_.clear();
        BrowserWindowController& controller = open();
        EXPECT_EQ(controller.window()->geometry(), c.expected) << c.stored;
        ASSERT_FALSE(stored_.empty());
        EXPECT_EQ(stored_.back(), BrowserWindowState::format(QRectF(c.expected)));
        controller.hideWindow(false);
        settle();
        clock_->advance(1);
    }
}

TEST_F(BrowserWindowTest, MovesAreStoredOnceSettledAndOnHide) {
    BrowserWindowController& controller = open();
    stored_.clear();
    for (int step = 1; step <= 5; ++step)
        controller.window()->move(100 + step * 10, 100);
    settle();
    EXPECT_TRUE(stored_.empty());
    clock_->advance(BrowserWindowController::settleSeconds);
    EXPECT_EQ(stored_, (std::vector<QString>{"150.0,100.0,1000.0,800.0"}));
    controller.window()->move(300, 200);
    settle();
    controller.hideWindow(false); // stored at once, without waiting
    EXPECT_EQ(stored_.back(), "300.0,200.0,1000.0,800.0");
}

TEST_F(BrowserWindowTest, AWindowSlidToAnEdgeKeepsTheFrameItWasSlidFrom) {
    BrowserWindowController& controller = open();
    controller.window()->move(300, 200); // the user's last move, not yet settled
    settle();
    stored_.clear();
    const QString left = "300.0,200.0,1000.0,800.0";
    controller.setDocked(true);
    EXPECT_EQ(stored_, (std::vector<QString>{left}));

    // Slid off to the right edge, shown and slid off again, closed there: nothing else is stored.
    for (const int x : {1880, 300, 1880}) {
        controller.window()->move(x, 200);
        settle();
        clock_->advance(BrowserWindowController::settleSeconds);
    }
    controller.hideWindow(false);
    settle();
    EXPECT_EQ(stored_, (std::vector<QString>{left}));
    EXPECT_EQ(links_[kUrl].windowState, left);
    clock_->advance(1);

    // Brought back and moved on by the user: stored again once settled.
    BrowserWindowController& again = open();
    EXPECT_EQ(again.window()->geometry(), QRect(300, 200, 1000, 800));
    again.setDocked(true);
    again.window()->move(1880, 200);
    settle();
    again.setDocked(false);
    again.window()->move(340, 220);
    settle();
    clock_->advance(BrowserWindowController::settleSeconds);
    EXPECT_EQ(stored_.back(), "340.0,220.0,1000.0,800.0");
}

TEST_F(BrowserWindowTest, ScreenChangesRefitEveryWindowHiddenOnesToo) {
    links_[kUrl].keepAlive = true;
    BrowserWindowController& controller = open();
    controller.window()->setGeometry(900, 200, 1000, 800);
    controller.hideWindow(false);
    settle();
    stored_.clear();
    screens_ = {QRectF(0, 0, 1280, 720)};
    controller.screenParametersChanged();
    EXPECT_EQ(controller.window()->geometry(), QRect(280, 0, 1000, 720));
    EXPECT_EQ(stored_, (std::vector<QString>{"280.0,0.0,1000.0,720.0"}));
}

TEST_F(BrowserWindowTest, ClicksOutsideHideUnlessPinnedOrDocked) {
    links_[kUrl].keepAlive = true;
    BrowserWindowController& controller = open();
    const QPointF outside(controller.window()->geometry().right() + 50, 10);
    controller.handleGlobalPress(controller.window()->geometry().center());
    EXPECT_FALSE(controller.isHidden());

    controller.view()->button("pin")->click();
    controller.handleGlobalPress(outside);
    EXPECT_FALSE(controller.isHidden());
    controller.view()->button("pin")->click();

    // Docked from another thread: queued, the caller does not wait.
    const WindowNumber number = controller.windowNumber();
    std::thread([&] { registry_->setDocked(number, true); }).join();
    EXPECT_TRUE(test::waitUntil([&] { return controller.isDocked(); }));
    controller.handleGlobalPress(outside);
    EXPECT_FALSE(controller.isHidden());
    std::thread([&] { registry_->setDocked(number, false); }).join();
    EXPECT_TRUE(test::waitUntil([&] { return !controller.isDocked(); }));

    controller.handleGlobalPress(outside);
    EXPECT_TRUE(controller.isHidden());
}

TEST_F(BrowserWindowTest, AClickIntoAnotherBrowserWindowHidesButOtherOwnWindowsDoNot) {
    const QString other = QStringLiteral("https://other.test/");
    links_[other].path = other;
    BrowserWindowController& first = open();
    BrowserWindowController& second = open(other);
    QWidget settings; // another window of ours, not a browser window
    settings.show();
    first.handleLocalPress(&settings);
    EXPECT_FALSE(first.isHidden());
    first.handleLocalPress(second.view());
    EXPECT_TRUE(first.isHidden());
    EXPECT_FALSE(second.isHidden());

    // The same through the application's events: a press on a plain object (not a widget) is
    // passed by, a press into the first window hides the second.
    QObject plain;
    const auto press = [](QObject* target) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    press(&plain);
    EXPECT_FALSE(second.isHidden());
    clock_->advance(1);
    BrowserWindowController& again = open();
    press(again.view());
    EXPECT_TRUE(second.isHidden());

    // A press in the page of a window apart from it (the page's own process gets it; the input
    // layer tells) hides the second too; one on another window of ours there does not.
    clock_->advance(1);
    open(other);
    again.window()->setGeometry(100, 100, 500, 400);
    second.window()->setGeometry(800, 100, 500, 400);
    settings.setGeometry(100, 600, 300, 200);
    second.handleGlobalPress(QPointF(200, 700));
    EXPECT_FALSE(second.isHidden());
    second.handleGlobalPress(QPointF(300, 300));
    EXPECT_TRUE(second.isHidden());
}

TEST_F(BrowserWindowTest, EscapeAndCtrlWHideOnlyFromInsideTheWindow) {
    links_[kUrl].keepAlive = true;
    BrowserWindowController& controller = open();
    QWidget elsewhere;
    elsewhere.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&elsewhere, &escape);
    EXPECT_FALSE(controller.isHidden());
    QKeyEvent plainW(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier);
    QApplication::sendEvent(controller.view(), &plainW);
    EXPECT_FALSE(controller.isHidden());
    QApplication::sendEvent(page().label, &escape);
    EXPECT_TRUE(controller.isHidden());

    clock_->advance(1);
    registry_->toggleBrowser(kUrl, "Example", false);
    EXPECT_TRUE(test::waitUntil([&] { return controller.hasEventMonitors(); }));
    controller.view()->button("pin")->click(); // pinned windows still hide on the keys
    QKeyEvent ctrlW(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(controller.view(), &ctrlW);
    EXPECT_TRUE(controller.isHidden());
}

TEST_F(BrowserWindowTest, RegistryAnswersFromAnyThreadAndFollowsAnEditedAddress) {
    BrowserWindowController& controller = open();
    const WindowNumber number = controller.windowNumber();
    bool answer = false;
    // The main thread is busy joining: an answer that needed it would never come.
    std::thread([&] { answer = registry_->isBrowserWindow(number); }).join();
    EXPECT_TRUE(answer);
    EXPECT_FALSE(registry_->isBrowserWindow(number + 1000));
    registry_->setDocked(number + 1000, true);
    EXPECT_FALSE(controller.isDocked());

    const QString edited = QStringLiteral("https://example.test/new");
    registry_->updateBrowserURL("https://nothing.test/", edited); // no window: nothing happens
    EXPECT_EQ(registry_->controller(edited), nullptr);
    registry_->updateBrowserURL(kUrl, edited);
    EXPECT_EQ(registry_->controller(edited), &controller);
    EXPECT_EQ(controller.url(), edited);
    EXPECT_EQ(registry_->controller(kUrl), nullptr);
}

TEST_F(BrowserWindowTest, NewWindowsAndDownloadsFollowTheRules) {
    open();
    const auto& events = page().events;
    events.newWindowRequested(QUrl("https://elsewhere.test/a"), true);
    events.newWindowRequested(QUrl("https://elsewhere.test/b"), false);
    events.newWindowRequested(QUrl("file:///etc/passwd"), true);
    events.newWindowRequested(QUrl("javascript:alert(1)"), true);
    EXPECT_EQ(opened_, (std::vector<QUrl>{QUrl("https://elsewhere.test/a")}));

    QString chosen = "unset";
    savePath_.clear(); // the user cancels
    events.downloadRequested("../../.profile", [&](const QString& path) { chosen = path; });
    EXPECT_EQ(chosen, "");
    savePath_ = dir_.filePath("report.pdf");
    events.downloadRequested("report.pdf", [&](const QString& path) { chosen = path; });
    EXPECT_EQ(chosen, savePath_);
    EXPECT_EQ(suggested_, (std::vector<QString>{"_.._.profile", "report.pdf"}));
}

TEST_F(BrowserWindowTest, AProxiedLinkWithUnusableSettingsShowsAnErrorAndLoadsNothing) {
    links_[kUrl].useProxy = true;
    SettingsStore::shared().setValue(ProxySettings::hostKey, QStringLiteral("proxy.lan"));
    SettingsStore::shared().setValue(ProxySettings::portKey, QStringLiteral("65536"));
    BrowserWindowController& controller = open();
    EXPECT_TRUE(fake_.proxiedFlags.back());
    EXPECT_TRUE(page().loads.empty());
    EXPECT_FALSE(page().html.isEmpty());
    controller.view()->model().loadURL("example.test/typed");
    controller.view()->model().reload();
    EXPECT_TRUE(page().loads.empty());
    EXPECT_EQ(page().reloads, 0);
    // Fixed settings: a reload loads the link, a typed address loads too.
    SettingsStore::shared().setValue(ProxySettings::portKey, QStringLiteral("3128"));
    controller.view()->model().reload();
    EXPECT_EQ(page().loads, (std::vector<QUrl>{QUrl(kUrl)}));
    EXPECT_FALSE(controller.view()->model().isBlockedByProxySettings());
    controller.view()->model().loadURL("example.test/typed");
    EXPECT_EQ(page().loads.back(), QUrl("https://example.test/typed"));
    // Broken again: the next reload shows the error instead of going out.
    page().html.clear();
    SettingsStore::shared().setValue(ProxySettings::hostKey, QStringLiteral(" "));
    controller.view()->model().reload();
    EXPECT_EQ(page().reloads, 0);
    EXPECT_FALSE(page().html.isEmpty());
}

TEST_F(BrowserWindowTest, SwitchingTheProxyInTheEditSheetMakesThePageAgainOnTheNewRoute) {
    SettingsStore::shared().setValue(ProxySettings::hostKey, QStringLiteral("proxy.lan"));
    SettingsStore::shared().setValue(ProxySettings::portKey, QStringLiteral("3128"));
    browserHooks().editLink = [this](const QString& path, QWidget*,
                                     std::function<void(const QString&)> saved) {
        links_[path].useProxy = !links_[path].useProxy; // the user flips "use the proxy" and saves
        saved(path);
    };
    BrowserWindowController& controller = open();
    ASSERT_EQ(fake_.proxiedFlags, (std::vector<bool>{false}));
    auto editAndSave = [&] {
        controller.view()->openMoreMenu();
        controller.view()->moreMenu()->entries().front()->click(); // the link's settings
    };
    editAndSave();
    EXPECT_EQ(fake_.proxiedFlags, (std::vector<bool>{false, true}));
    EXPECT_TRUE(controller.view()->model().usesProxy());
    EXPECT_EQ(page().loads, (std::vector<QUrl>{QUrl(kUrl)}));
    settle();
    EXPECT_TRUE(page().label->isVisible());
    editAndSave();
    EXPECT_EQ(fake_.proxiedFlags, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(controller.view()->model().usesProxy());
}

TEST_F(BrowserWindowTest, ModelLoadsTypedAddressesStopsSlowLoadsAndKeepsItsZoom) {
    BrowserWindowController& controller = open();
    WebViewModel& model = controller.view()->model();
    model.loadURL("Example.test/Path");
    EXPECT_EQ(page().loads.back(), QUrl("https://example.test/Path"));
    model.loadURL("HTTP://example.test/");
    EXPECT_EQ(page().loads.back(), QUrl("http://example.test/"));

    page().events.loadStarted();
    clock_->advance(59);
    EXPECT_EQ(page().stops, 0);
    clock_->advance(1);
    EXPECT_EQ(page().stops, 1);
    page().events.loadStarted();
    page().events.loadFinished(true);
    clock_->advance(61);
    EXPECT_EQ(page().stops, 1);

    model.setZoomLevel(2.0);
    page().zoomFactor = 1.0; // the engine reset it on navigation
    page().history = true;
    page().events.loadFinished(true);
    EXPECT_EQ(page().zoomFactor, 2.0);
    EXPECT_TRUE(controller.view()->button("chevron.left")->isEnabled());
}

TEST_F(BrowserWindowTest, ZoomFromTheMoreMenuIsStoredOnceTheSliderSettles) {
    std::vector<double> zooms;
    browserHooks().updateZoom = [&](const QString&, double z) { zooms.push_back(z); };
    BrowserWindowController& controller = open();
    controller.view()->openMoreMenu();
    BrowserMoreMenu* menu = controller.view()->moreMenu();
    ASSERT_NE(menu, nullptr);
    for (int value = 110; value <= 200; value += 10)
        menu->slider()->setValue(value);
    EXPECT_EQ(page().zoomFactor, 2.0); // live on the page
    EXPECT_TRUE(zooms.empty());
    clock_->advance(BrowserMoreMenu::settleSeconds);
    EXPECT_EQ(zooms, (std::vector<double>{2.0}));
}

TEST_F(BrowserWindowTest, ClearingSiteDataMatchesTheRegistrableDomain) {
    BrowserWindowController& controller = open();
    page().current = QUrl("https://www.example.co.uk/a");
    page().events.loadFinished(true);
    controller.view()->model().clearData();
    ASSERT_TRUE(page().cookieMatcher);
    EXPECT_TRUE(page().cookieMatcher(".example.co.uk"));
    EXPECT_TRUE(page().cookieMatcher("login.example.co.uk"));
    EXPECT_FALSE(page().cookieMatcher("co.uk"));
    EXPECT_FALSE(page().cookieMatcher("www.example.co.uk.evil.test"));
    EXPECT_TRUE(test::waitUntil([&] { return page().reloads == 1; }));
}

// Clearing every link's data asks first, and the question says what goes (all of it, now);
// nothing is cleared until the user says yes.
TEST_F(BrowserWindowTest, ClearingAllWebsiteDataAsksFirst) {
    int cleared = 0;
    browserHooks().clearAllData = [&](std::function<void()> done) {
        ++cleared;
        done();
    };
    std::vector<CancelAlertRequest> questions;
    AppPrompts::setCancelAlertPresenter([&](const CancelAlertRequest& r) { questions.push_back(r); });
    BrowserWindowController& controller = open();
    controller.view()->openMoreMenu();
    QAbstractButton* entry = nullptr;
    for (BrowserMenuButton* button : controller.view()->moreMenu()->entries())
        if (button->objectName() == "launcher.browser.clear_all_data") entry = button;
    ASSERT_NE(entry, nullptr);
    entry->click();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(cleared, 0) << "cleared before the user said yes";
    EXPECT_EQ(questions[0].message, localized("launcher.browser.clear_all_data.message"));
    EXPECT_TRUE(questions[0].confirmDestroys) << "Return would clear every site's data";
    ASSERT_TRUE(questions[0].onConfirm);
    questions[0].onConfirm();
    EXPECT_EQ(cleared, 1);
    AppPrompts::resetPresenters();
    browserHooks().clearAllData = nullptr;
}

TEST_F(BrowserWindowTest, SetAsDefaultOntoAnotherLinksAddressIsRefusedAndTheWindowKeepsItsLink) {
    const QString other = QStringLiteral("https://other.test/");
    links_[other].path = other;
    std::vector<QString> stored;
    browserHooks().setLinkAddress = [&](const BrowserLink&, const QString& url, std::function<void()> done) {
        stored.push_back(url);
        if (done) done();
    };
    BrowserWindowController& controller = open();
    auto setAsDefaultAt = [&](const QString& url) {
        page().current = QUrl(url);
        page().events.loadFinished(true);
        controller.view()->openMoreMenu();
        controller.view()->moreMenu()->entries().at(1)->click(); // use the current page as the address
    };
    setAsDefaultAt(other);
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(controller.view()->currentKey(), kUrl);
    setAsDefaultAt(QStringLiteral("https://example.test/elsewhere"));
    EXPECT_EQ(stored, (std::vector<QString>{"https://example.test/elsewhere"}));
    EXPECT_EQ(controller.view()->currentKey(), "https://example.test/elsewhere");
}

TEST_F(BrowserWindowTest, AnotherApplicationsAddressNeedsAClickAndTheUsersYes) {
    std::vector<QUrl> asked;
    bool agree = false;
    browserHooks().confirmOpenExternally = [&](const QUrl& url) {
        asked.push_back(url);
        return agree;
    };
    open();
    const auto& events = page().events;
    events.externalSchemeRequested(QUrl("mailto:someone@example.test"), false); // no click: refused unasked
    EXPECT_TRUE(asked.empty());
    events.externalSchemeRequested(QUrl("mailto:someone@example.test"), true); // the user says no
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(opened_.empty());
    agree = true;
    events.externalSchemeRequested(QUrl("zoomapp:join?id=1"), true);
    EXPECT_EQ(opened_, (std::vector<QUrl>{QUrl("zoomapp:join?id=1")}));
}

TEST_F(BrowserWindowTest, PressesFromTheInputLayerOutsideHideButLosingTheActivationDoesNot) {
    links_[kUrl].keepAlive = true;
    BrowserWindowController& controller = open();
    // Another window takes the activation without a press (Alt+Tab): the window stays.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(controller.window(), &deactivate);
    settle();
    EXPECT_FALSE(controller.isHidden());

    auto press = [&](QPointF at) {
        InputEvent event;
        event.type = EventType::LeftMouseDown;
        event.location = at;
        InputEventManager::shared().handleEvent(EventType::LeftMouseDown, event);
        settle();
    };
    press(controller.window()->geometry().center()); // in the window: the local monitor's
    EXPECT_FALSE(controller.isHidden());
    press(QPointF(controller.window()->geometry().right() + 50, 10)); // the desktop, a panel
    EXPECT_TRUE(controller.isHidden());
    EXPECT_FALSE(controller.hasEventMonitors());
}

// The window's page served by the engine's process (over a real connection): while the page's own
// modal dialog is up (it stands over the window and has the keyboard) the window takes no press or
// key, and nothing makes it go from under the dialog: not Escape or Ctrl+W, not a press outside,
// not the link's hotkey (the window stays, raised). Once the dialog goes, or the engine's process
// with it, the window takes its input again.
TEST_F(BrowserWindowTest, WhileThePagesOwnDialogIsUpTheWindowTakesNoInputAndStays) {
    using Kind = PageMessage::Kind;
    int fds[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    test::RecordingEngine engine;
    auto server = std::make_unique<PageServer>(engine, fds[1], QString::fromLatin1(test::kAgent),
                                               PageServer::CookieDomains{});
    RemoteEngine remote(fds[0]);
    ASSERT_TRUE(test::waitUntil([&] { return remote.isUp(); }));
    std::function<void()> engineLost;
    browserHooks().createPage = [&](bool proxied, BrowserPage::Events events, QWidget* parent) {
        return remote.createPage(proxied, std::move(events), parent);
    };
    browserHooks().watchEngineLoss = [&](QObject*, std::function<void()> lost) {
        engineLost = std::move(lost);
    };
    // As the engine's host tells it: from the event loop, once the connection is gone.
    remote.onLost = [&] { QTimer::singleShot(0, [&] { engineLost(); }); };
    links_[kUrl].keepAlive = true;

    BrowserWindowController& controller = open();
    ASSERT_TRUE(test::waitUntil([&] { return server->pageCount() == 1; }));
    QWidget* pageWidget = controller.view()->model().page()->widget();
    const auto pageModal = [&](bool up) {
        PageMessage message;
        message.kind = Kind::PageModal;
        message.flag = up;
        server->sendPageEvent(1, message);
        ASSERT_TRUE(test::waitUntil([&] { return controller.pageModal() == up; }));
    };
    const auto click = [](QWidget* target) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        }
    };
    const auto key = [](QWidget* target, int code, Qt::KeyboardModifiers modifiers) {
        QKeyEvent override(QEvent::ShortcutOverride, code, modifiers);
        QApplication::sendEvent(target, &override);
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(target, &press);
    };
    const QPointF outside(controller.window()->geometry().right() + 50, 10);
    const struct {
        const char* name;
        std::function<void()> act;
    } whileUp[] = {
        {"a click on the toolbar", [&] { click(controller.view()->button("pin")); }},
        {"Escape in the page", [&] { key(pageWidget, Qt::Key_Escape, Qt::NoModifier); }},
        {"Ctrl+W on the toolbar",
         [&] { key(controller.view()->button("pin"), Qt::Key_W, Qt::ControlModifier); }},
        {"a press outside", [&] { controller.handleGlobalPress(outside); }},
        {"the link's hotkey",
         [&] {
             clock_->advance(1);
             registry_->toggleBrowser(kUrl, "Example", false);
         }},
    };

    for (const char* ends : {"the dialog goes", "the engine's process goes"}) {
        SCOPED_TRACE(ends);
        pageModal(true);
        for (const auto& step : whileUp) {
            SCOPED_TRACE(step.name);
            step.act();
            settle();
            EXPECT_FALSE(controller.isHidden());
            EXPECT_TRUE(controller.window()->isVisible());
            EXPECT_FALSE(controller.isPinned());
            EXPECT_TRUE(calls_.empty()) << calls_.front().toStdString();
        }
        if (std::string_view(ends) == "the dialog goes") {
            pageModal(false);
        } else {
            server.reset();
            ASSERT_TRUE(test::waitUntil([&] { return !controller.pageModal(); }));
            EXPECT_EQ(controller.view()->model().page(), nullptr) << "the window dropped the dead page";
        }
        click(controller.view()->button("pin"));
        EXPECT_TRUE(controller.isPinned());
        click(controller.view()->button("pin"));
        calls_.clear();
        key(controller.view(), Qt::Key_Escape, Qt::NoModifier);
        EXPECT_TRUE(controller.isHidden());
        clock_->advance(1);
        registry_->toggleBrowser(kUrl, "Example", false);
        ASSERT_TRUE(test::waitUntil([&] { return controller.hasEventMonitors(); }));
    }
    registry_.reset(); // the windows' pages go while their engine is still here
}
