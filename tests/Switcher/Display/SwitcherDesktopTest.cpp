// The switcher on the X desktop with real xterms: openbox keeps Alt+Tab, the settings page says
// so and records Alt+` instead through XTest; then that shortcut, typed through XTest, opens the
// panel, moves its selection and, once Alt is let go, activates the chosen xterm.
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/SettingsStore.h"
#include "Components/PillTextButton.h"
#include "Components/ShortcutDialog.h"
#include "Components/ShortcutRecorder.h"
#include "Input/Display/X11TestDesktop.h"
#include "Input/InputEventManager.h"
#include "Input/Keyboard.h"
#include "Input/Windows/Display/DesktopClients.h"
#include "Input/Windows/WindowFind.h"
#include "Platform/InputEvent.h"
#include "Platform/X11/X11InputSource.h"
#include "Platform/X11/X11KeyMap.h"
#include "Platform/X11/XConnection.h"
#include "Switcher/Switcher.h"
#include "Switcher/SwitcherManager.h"
#include "Switcher/SwitcherMonitor.h"
#include "Switcher/SwitcherSettingWin.h"
#include "Switcher/SwitcherWin.h"
#include "Switcher/SwitcherWindowUtil.h"
#include "support/Display.h"
#include "support/RunningApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

using namespace vl;
using namespace vl::test;

namespace {

constexpr std::uint8_t kXGrave = 41 + 8; // the key left of 1, by position
constexpr std::uint8_t kXTab = 15 + 8;
constexpr std::uint8_t kXEscape = 1 + 8;

class SwitcherDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        SettingsStore::useFile(dir.filePath("defaults.json"));
        system = x11::X11WindowSystem::open();
        source = x11::X11InputSource::create();
        ASSERT_NE(system, nullptr);
        ASSERT_NE(source, nullptr);
        WindowSystem::setShared(system);
        InputEventManager::shared().setSource(source);
        // Recorded keys name key positions, as the app records them.
        ShortcutRecorder::setKeyTranslator([](const QKeyEvent& event) -> std::optional<std::uint16_t> {
            if (event.nativeScanCode() >= 8)
                if (auto code = x11::virtualKeyForEvdev(event.nativeScanCode() - 8)) return code;
            return ShortcutRecorder::keyCodeFromQtKey(event.key(), event.modifiers());
        });
        waiter = std::make_unique<ChangeWaiter>();
        for (const char* title : {"vl-switch-a", "vl-switch-b", "vl-switch-c"}) {
            clients.push_back(std::make_unique<XtermClient>(title, 100 + 300 * int(clients.size()), 200));
            WindowNumber found = 0;
            ASSERT_TRUE(waitFor([&] {
                for (const auto& d : WindowFind::allWindows(false, true))
                    if (d.title == QLatin1String(title) && system->activeWindow() == d.wid) found = d.wid;
                return found != 0;
            })) << title
                << " never became active";
            windows.push_back(found);
        }
        Switcher::shared().start();
    }

    void TearDown() override {
        injector.key(kXGrave, false);
        injector.key(kXAltL, false);
        SwitcherSettingWin::shared().close();
        Switcher::shared().stopIfRunning();
        SwitcherManager::shared().hide();
        clients.clear();
        ShortcutRecorder::setKeyTranslator({});
        InputEventManager::shared().removeAllListeners();
        InputEventManager::shared().setSource(nullptr);
        WindowSystem::setShared(nullptr);
        SettingsStore::useFile({});
    }

    // Stretched by VL_TEST_SLOWDOWN (runs under valgrind).
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
        return waiter->waitFor(condition, scaledWait(timeoutMs));
    }
    bool activeIs(WindowNumber wid) {
        return waitFor([&] { return system->activeWindow() == wid; });
    }
    std::optional<WindowNumber> selected() {
        const auto& manager = SwitcherManager::shared();
        const int at = manager.selectedIndex();
        if (at < 0 || at >= int(manager.windows().size())) return std::nullopt;
        return manager.windows()[std::size_t(at)].id;
    }
    // Records Alt+` on the settings page, as a user would: shortcut button, record, keys, confirm.
    void recordAltGrave() {
        auto* page = SwitcherSettingWin::shared().window();
        ASSERT_TRUE(page);
        auto* shortcut = page->findChild<QAbstractButton*>("shortcut");
        ASSERT_TRUE(shortcut);
        shortcut->click();
        ShortcutDialog* dialog = nullptr;
        ASSERT_TRUE(waitFor([&] {
            dialog = page->findChild<ShortcutDialog*>();
            return dialog && dialog->isVisible();
        }));
        dialog->activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == dialog; }))
            << "the shortcut dialog never got the keyboard";
        auto* record = dialog->findChild<PillTextButton*>();
        ASSERT_TRUE(record);
        // It opens recording.
        ASSERT_TRUE(waitFor([] { return ShortcutRecorder::shared().recordingState().isRecording; }));
        injector.key(kXAltL, true);
        injector.tap(kXGrave);
        injector.key(kXAltL, false);
        QAbstractButton* confirm = nullptr;
        for (auto* button : dialog->findChildren<QAbstractButton*>())
            if (button->text() == localized("quova.message.confirm")) confirm = button;
        ASSERT_TRUE(confirm);
        ASSERT_TRUE(waitFor([&] { return confirm->isEnabled(); })) << "nothing was recorded";
        confirm->click();
    }

    QTemporaryDir dir;
    std::shared_ptr<x11::X11WindowSystem> system;
    std::shared_ptr<x11::X11InputSource> source;
    std::unique_ptr<ChangeWaiter> waiter;
    std::vector<std::unique_ptr<XtermClient>> clients;
    std::vector<WindowNumber> windows; // a, b, c: c in front, a at the back
    Injector injector;
};

} // namespace

TEST_F(SwitcherDesktop, TheHeldAltTabIsLeftToTheWindowManagerAndOurPanelNeverShows) {
    ASSERT_EQ(Switcher::shortcutKey(), Keyboard::keyCode("Tab"));
    ASSERT_FALSE(SwitcherMonitor::shared().isShortcutAvailable()) << "openbox keeps Alt+Tab";
    // A listener after the switcher's sees each key once the switcher has had it.
    bool tabUp = false, loaded = false;
    const auto tab = *Keyboard::keyCode("Tab");
    auto after = InputEventManager::shared().addKeyboardListener(
        {KeyboardEventType::keyDown, KeyboardEventType::keyUp},
        [&](EventType type, const InputEvent& event) -> const InputEvent* {
            if (event.keyCode == tab && type == EventType::KeyDown)
                loaded =
                    loaded || SwitcherManager::shared().isLoading() || SwitcherManager::shared().isShown();
            if (event.keyCode == tab && type == EventType::KeyUp) tabUp = true;
            return &event;
        });
    // While the window manager cycles through its own list it holds the whole keyboard.
    auto probe = x11::XConnection::open();
    ASSERT_TRUE(probe);
    const auto keyboardHeldElsewhere = [&] {
        auto* reply =
            xcb_grab_keyboard_reply(probe->get(),
                                    xcb_grab_keyboard(probe->get(), 0, probe->root(), XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        const bool held = !reply || reply->status != XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        if (!held) xcb_ungrab_keyboard(probe->get(), XCB_CURRENT_TIME);
        probe->flush();
        return held;
    };
    injector.key(kXAltL, true);
    injector.tap(kXTab);
    ASSERT_TRUE(waitFor([&] { return tabUp; })) << "the Tab key was never seen";
    injector.key(kXAltL, false);
    const bool released = waitFor([&] { return !keyboardHeldElsewhere(); });
    if (!released) { // leave no cycle running for the tests after this one
        injector.tap(kXEscape);
        waitFor([&] { return !keyboardHeldElsewhere(); });
    }
    EXPECT_TRUE(released) << "the window manager kept the keyboard";
    EXPECT_FALSE(loaded) << "our switcher answered the held combination";
    EXPECT_FALSE(SwitcherManager::shared().isLoading());
    EXPECT_FALSE(SwitcherManager::shared().isShown());
    QWidget* panel = SwitcherWin::shared().window();
    EXPECT_TRUE(!panel || !panel->isVisible());
    InputEventManager::shared().removeKeyboardListener(after);
}

// Alt taps read the windows ahead only after other applications' windows changed: not while
// nothing did, nor for a window of ours coming and going; a title set by xdotool or another
// xterm in front does count, and the opening then shows the windows as they are.
TEST_F(SwitcherDesktop, TheModifierReadsTheWindowsAheadOnlyAfterOtherWindowsChanged) {
    SettingsStore::shared().setValue("switcherShortcutKey",
                                     QVariant::fromValue<quint64>(*Keyboard::keyCode("`")));
    SettingsStore::shared().setValue("switcherShortcutFlags",
                                     QVariant::fromValue<quint64>(EventFlags::Option));
    SwitcherMonitor::shared().refreshClaim();
    ASSERT_TRUE(SwitcherMonitor::shared().isShortcutAvailable());
    auto& manager = SwitcherManager::shared();
    int reads = 0;
    manager.setLoader([&reads](bool sortByWindowOrder, SwitcherManager::Deliver deliver) {
        ++reads;
        MainQueue::async([list = SwitcherWindowUtil::otherWindows(sortByWindowOrder),
                          deliver = std::move(deliver)]() mutable { deliver(std::move(list)); });
    });
    const auto tapAlt = [&] {
        injector.key(kXAltL, true);
        const bool down = waitFor([] { return SwitcherMonitor::shared().isOptionPressed(); });
        injector.key(kXAltL, false);
        return down && waitFor([] { return !SwitcherMonitor::shared().isOptionPressed(); });
    };
    const auto readsOfADoubleTap = [&] {
        reads = 0;
        EXPECT_TRUE(tapAlt());
        EXPECT_TRUE(tapAlt());
        return reads;
    };
    // The reports of the xterms' own set-up settle.
    ASSERT_TRUE(waitFor([&] { return readsOfADoubleTap() == 0; }));
    EXPECT_EQ(readsOfADoubleTap(), 0) << "nothing changed";

    {
        QWidget ours;
        ours.setWindowTitle("vl-switch-ours");
        ours.resize(300, 200);
        ours.show();
        ASSERT_TRUE(waitFor([&] { return system->activeWindow() == WindowNumber(ours.winId()); }));
    }
    ASSERT_TRUE(activeIs(windows[2]));
    EXPECT_EQ(readsOfADoubleTap(), 0) << "a window of ours came and went";

    ASSERT_EQ(QProcess::execute("xdotool",
                                {"set_window", "--name", "vl-switch-renamed", QString::number(windows[0])}),
              0);
    ASSERT_TRUE(waitFor([&] { return system->window(windows[0])->name != QString("vl-switch-a"); }));
    std::string seen;
    EXPECT_TRUE(waitFor([&] {
        const int n = readsOfADoubleTap();
        seen += std::to_string(n) + " ";
        return n == 1;
    })) << "an xterm was retitled; reads of each double tap: "
        << seen;
    EXPECT_EQ(readsOfADoubleTap(), 0);

    system->raiseWindow(windows[1]);
    ASSERT_TRUE(activeIs(windows[1]));
    EXPECT_TRUE(waitFor([&] { return readsOfADoubleTap() == 1; })) << "another xterm came to the front";

    injector.key(kXAltL, true);
    injector.tap(kXGrave);
    ASSERT_TRUE(waitFor([&] { return manager.isShown(); })) << "the panel never opened";
    EXPECT_EQ(reads, 1) << "the opening shows the list read ahead";
    const auto rowsOf = [](const std::vector<SwitcherWindowInfo>& list) {
        QStringList rows;
        for (const auto& entry : list)
            rows << QString("%1 %2").arg(entry.id).arg(entry.name);
        return rows;
    };
    const QStringList shown = rowsOf(manager.windows());
    EXPECT_EQ(shown, rowsOf(SwitcherWindowUtil::otherWindows(true)));
    EXPECT_FALSE(shown.contains(QString("%1 vl-switch-a").arg(windows[0]))) << "the title before";
    manager.hide(); // not finished: activating a window would change them
    injector.key(kXAltL, false);
    manager.setLoader({});
}

TEST_F(SwitcherDesktop, AnotherShortcutIsRecordedWhereTheWindowManagerHoldsAltTabAndItSwitchesWindows) {
    // openbox keeps Alt+Tab: the page says so and invites another combination.
    ASSERT_EQ(Switcher::shortcutKey(), Keyboard::keyCode("Tab"));
    EXPECT_FALSE(SwitcherMonitor::shared().isShortcutAvailable());
    SwitcherSettingWin::shared().show();
    auto* page = SwitcherSettingWin::shared().window();
    ASSERT_TRUE(page);
    auto* note = page->findChild<QLabel*>("unavailable");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisibleTo(page));

    recordAltGrave();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Switcher::shortcutKey(), Keyboard::keyCode("`"));
    EXPECT_EQ(Switcher::shortcutFlags() & EventFlags::ShortcutModifiers, EventFlags::Option);
    EXPECT_TRUE(waitFor([] { return SwitcherMonitor::shared().isShortcutAvailable(); }));
    EXPECT_FALSE(note->isVisibleTo(page));
    SwitcherSettingWin::shared().close();
    ASSERT_TRUE(waitFor([] { return !SwitcherSettingWin::shared().window(); }));

    // Make c the front window again (closing the page may have handed the keyboard elsewhere).
    system->raiseWindow(windows[2]);
    ASSERT_TRUE(activeIs(windows[2]));

    // Alt+`: the panel opens on the window behind the front one; another ` moves on; letting
    // Alt go activates the chosen window.
    injector.key(kXAltL, true);
    injector.tap(kXGrave);
    ASSERT_TRUE(waitFor([] { return SwitcherManager::shared().isShown(); })) << "the panel never opened";
    QPointer<QWidget> panel = SwitcherWin::shared().window();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(selected(), windows[1]);
    injector.tap(kXGrave);
    EXPECT_TRUE(waitFor([&] { return selected() == windows[0]; }));
    EXPECT_TRUE(SwitcherManager::shared().isShown());
    injector.key(kXAltL, false);
    EXPECT_TRUE(waitFor([] { return !SwitcherManager::shared().isShown(); }));
    EXPECT_TRUE(activeIs(windows[0])) << "the chosen xterm is not active";

    EXPECT_TRUE(waitFor([&] { return panel && !panel->isVisible(); })) << "the panel window waits hidden";

    // A single press and release goes back to the window that was in front before, in the
    // same panel window, shown again.
    injector.key(kXAltL, true);
    injector.tap(kXGrave);
    ASSERT_TRUE(waitFor([] { return SwitcherManager::shared().isShown(); }));
    EXPECT_EQ(SwitcherWin::shared().window(), panel.data());
    EXPECT_TRUE(waitFor([&] { return panel && panel->isVisible(); }));
    EXPECT_EQ(selected(), windows[2]);
    injector.key(kXAltL, false);
    EXPECT_TRUE(activeIs(windows[2]));
    EXPECT_TRUE(waitFor([] { return !SwitcherManager::shared().isShown(); }));
}
