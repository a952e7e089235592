// Controls that have the keyboard take its keys, with the app's own runtime on the test desktop,
// windows opened as the tray opens them and keys and clicks from xdotool run as its own program:
// the Switcher's Set Shortcut dialog records the keys typed as soon as it opens and says it
// listens; a slider clicked once moves with the arrow keys, Home and End; onboarding's last page
// presses Launch on Return, and on Space. ctest runs it at 1x and again at 2x.
#include "App/Controller/AppRuntime.h"
#include "App/Controller/StatusBarView.h"
#include "App/Controller/StatusMenuModel.h"
#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Components/CustomSlider.h"
#include "Components/PillTextButton.h"
#include "Components/ShortcutDialog.h"
#include "Components/ShortcutRecorder.h"
#include "DesktopRuntime.h"
#include "Input/Keyboard.h"
#include "Platform/InputEvent.h"
#include "Platform/X11/X11Desktop.h"
#include "Services/AppSettings.h"
#include "Settings/ConfigPage.h"
#include "Settings/OnboardingView.h"
#include "Settings/OnboardingWin.h"
#include "Switcher/Switcher.h"
#include "Switcher/SwitcherSettingWin.h"
#include "support/Display.h"
#include "support/RunningApp.h"
#include "support/XTestInput.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>

using namespace vl;

namespace {

using test::click;
using test::key;
using test::spinUntil;

class ControlsTakeTheirKeys : public test::DesktopRuntimeSuite {
protected:
    void TearDown() override {
        test::rejectOpenDialogs();
        SwitcherSettingWin::shared().close();
        test::settleFor(300);
    }

    QWidget* openSwitcherSettings() {
        EXPECT_TRUE(trayRow(StatusMenuAction::ShowSwitcherSettings));
        QWidget* window = nullptr;
        EXPECT_TRUE(spinUntil(
            [&] {
                window = SwitcherSettingWin::shared().window();
                return window && window->isVisible() && window->isActiveWindow();
            },
            10000))
            << "the Switcher's settings did not open with the keyboard";
        test::settleFor(300);
        return window;
    }
};

// A click on the shortcut opens the dialog; the keys typed then, with no click on its button, are
// the new shortcut, which Return confirms.
TEST_F(ControlsTakeTheirKeys, SetShortcutRecordsTheKeysTypedAsItOpens) {
    const std::uint16_t keyBefore = Switcher::shortcutKey();
    const std::uint64_t flagsBefore = Switcher::shortcutFlags();
    QWidget* settings = openSwitcherSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(click(settings->findChild<QAbstractButton*>("shortcut")));
    ShortcutDialog* dialog = nullptr;
    ASSERT_TRUE(spinUntil(
        [&] {
            dialog = settings->findChild<ShortcutDialog*>();
            return dialog && dialog->isVisible() && dialog->isActiveWindow();
        },
        10000))
        << "the dialog did not open with the keyboard";
    EXPECT_TRUE(spinUntil([] { return ShortcutRecorder::shared().recordingState().isRecording; }, 3000))
        << "it does not listen for a combination";
    EXPECT_EQ(dialog->recordButton()->text(), localized("quova.shortcut.dialog.recording"))
        << "it does not say that it listens";
    ASSERT_TRUE(test::xdotool({"key", "ctrl+shift+k"}));
    const auto k = Keyboard::keyCode("K");
    ASSERT_TRUE(k.has_value());
    EXPECT_TRUE(spinUntil([&] { return dialog->currentKeyCode() == k; }, 5000)) << "the keys went nowhere";
    EXPECT_EQ(dialog->currentFlags(), EventFlags::Control | EventFlags::Shift);
    ASSERT_TRUE(key("Return"));
    EXPECT_TRUE(spinUntil([&] { return Switcher::shortcutKey() == *k; }, 5000))
        << "Return did not confirm it";
    EXPECT_EQ(Switcher::shortcutFlags(), EventFlags::Control | EventFlags::Shift);
    SettingsStore::shared().setValue("switcherShortcutKey", QVariant::fromValue<quint64>(keyBefore));
    SettingsStore::shared().setValue("switcherShortcutFlags", QVariant::fromValue<quint64>(flagsBefore));
}

// A slider clicked once has the keyboard: each arrow key moves it a step, Home and End to its ends,
// and what it shows is stored.
TEST_F(ControlsTakeTheirKeys, AClickedSliderMovesWithTheArrowsHomeAndEnd) {
    QWidget* settings = openSwitcherSettings();
    ASSERT_NE(settings, nullptr);
    CustomSlider* slider = nullptr;
    for (auto* found : settings->findChildren<CustomSlider*>())
        if (found->isVisible() && found->isEnabled() && !slider) slider = found;
    ASSERT_NE(slider, nullptr) << "no slider on the Switcher's settings";
    const double before = SettingsStore::shared().doubleOr(slider->objectName(), slider->value());
    // In the middle of its track.
    ASSERT_TRUE(click(slider, QPoint(slider->width() / 2, slider->height() / 2)));
    ASSERT_TRUE(spinUntil([&] { return slider->hasFocus(); }, 3000))
        << "the click left the keyboard elsewhere";
    const double middle = slider->value();
    const double step = slider->step() > 0 ? slider->step() : (slider->upper() - slider->lower()) / 100;
    struct Press {
        const char* key;
        std::function<double(double)> expected;
    };
    const Press presses[] = {
        {"Right", [&](double v) { return std::min(slider->upper(), v + step); }},
        {"Left", [&](double v) { return std::max(slider->lower(), v - step); }},
        {"Left", [&](double v) { return std::max(slider->lower(), v - step); }},
        {"Home", [&](double) { return slider->lower(); }},
        {"End", [&](double) { return slider->upper(); }},
    };
    double value = middle;
    for (const Press& press : presses) {
        SCOPED_TRACE(press.key);
        const double expected = press.expected(value);
        ASSERT_TRUE(key(press.key));
        EXPECT_TRUE(spinUntil([&] { return std::abs(slider->value() - expected) < 1e-9; }, 3000))
            << slider->value() << " instead of " << expected;
        EXPECT_DOUBLE_EQ(SettingsStore::shared().doubleOr(slider->objectName(), -1), slider->value());
        value = slider->value();
    }
    SettingsStore::shared().setValue(slider->objectName(), before);
}

// A fresh first run: Return on the welcome page, then the key on the last page presses Launch.
void launchWith(const char* launchKey) {
    auto& store = SettingsStore::shared();
    store.setValue(AppSettings::firstRunKey, true);
    store.setValue("appAutoCheckUpdate", false);
    auto runtime = std::make_unique<AppRuntime>();
    runtime->useDesktop(x11::makeDesktop());
    runtime->launch();
    ASSERT_TRUE(spinUntil(
        [] {
            QWidget* window = OnboardingWin::shared().window();
            return window && window->isVisible() && window->isActiveWindow();
        },
        10000))
        << "onboarding did not open with the keyboard";
    OnboardingView* view = OnboardingWin::shared().view();
    ASSERT_NE(view, nullptr);
    test::settleFor(300);
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(spinUntil([&] { return view->currentPage() == 1; }, 5000)) << "Return left the first page";
    test::settleFor(500); // the pages' cross-fade
    ASSERT_TRUE(key(launchKey));
    EXPECT_TRUE(spinUntil([] { return !OnboardingWin::shared().window(); }, 5000))
        << launchKey << " did not press Launch; the keyboard is in "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    AppRuntime* started = runtime.release();
    test::stopDesktopRuntime(started);
}

TEST(OnboardingKeys, ReturnPressesLaunchOnTheLastPage) {
    VL_REQUIRE_DISPLAY();
    launchWith("Return");
}

TEST(OnboardingKeys, SpacePressesLaunchOnTheLastPage) {
    VL_REQUIRE_DISPLAY();
    launchWith("space");
}

} // namespace
