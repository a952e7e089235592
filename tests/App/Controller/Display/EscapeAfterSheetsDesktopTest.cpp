// Escape in the launcher's Space view, with the app's own runtime on the test desktop and a
// person's keys (XTest) and clicks (xdotool, its own program): in the Space view it does nothing,
// in the sorted list it hides the launcher, and it keeps doing so whatever sheet or alert was
// open before and however it was answered. ctest runs it at 1x and again at 2x.
#include "App/Controller/AppRuntime.h"
#include "DesktopRuntime.h"
#include "Launcher/Data/LauncherTypes.h"
#include "Launcher/Panels/SnapshotButton.h"
#include "Launcher/Window/LauncherControlButton.h"
#include "Launcher/Window/LauncherWin.h"
#include "LauncherOnDesktop.h"
#include "Platform/X11/XConnection.h"
#include "Space/SpaceManager.h"
#include "Space/SpaceSettingWin.h"
#include "support/Display.h"
#include "support/RunningApp.h"
#include "support/XTestInput.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <set>

using namespace vl;

namespace {

using test::spinUntil;

constexpr uint8_t kReturn = 36, kEscape = 9;

class EscapeAfterSheets : public test::DesktopRuntimeSuite {
protected:
    static QWidget* launcher() { return LauncherWin::shared().window(); }
    static bool shown() { return launcher() && launcher()->isVisible(); }

    // Shown as a shortcut shows it. The window manager may keep the keyboard where it is for a
    // window mapped without a person's input: the rule must hold either way, as the global key
    // listener sees Escape wherever the keyboard is.
    void showSpace() {
        LauncherWin::shared().show(LauncherMode::space, false);
        ASSERT_TRUE(
            spinUntil([] { return shown() && LauncherWin::shared().mode() == LauncherMode::space; }, 10000))
            << "the Space view did not come up";
        spinUntil([] { return launcher()->isActiveWindow(); }, 800);
        test::settleFor(300);
    }
    static SnapshotButton* tile(const QString& name) {
        for (auto* button : launcher()->findChildren<SnapshotButton*>())
            if (button->isVisible() && button->space().name == name) return button;
        return nullptr;
    }
    static QDialog* openDialog() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && qobject_cast<QDialog*>(window)) return static_cast<QDialog*>(window);
        return nullptr;
    }

    // The rule, from the Space view: Escape leaves it up; sorted, Escape hides the launcher.
    void expectTheRule(const std::string& after) {
        SCOPED_TRACE(after);
        showSpace();
        test::press(*x_, kEscape);
        test::settleFor(400);
        EXPECT_TRUE(shown() && LauncherWin::shared().mode() == LauncherMode::space)
            << "Escape left the Space view " << after;
        ASSERT_NE(test::launcherControl("list.number"), nullptr);
        test::launcherControl("list.number")->click();
        ASSERT_TRUE(
            spinUntil([] { return LauncherWin::shared().mode() == LauncherMode::spaceSorting; }, 3000));
        test::press(*x_, kEscape);
        EXPECT_TRUE(spinUntil([] { return !shown(); }, 3000))
            << "Escape no longer hides the sorted list " << after;
    }
};

TEST_F(EscapeAfterSheets, EscapeDoesTheSameWhateverWasOpenBefore) {
    SpaceManager& spaces = LauncherWin::shared().spaces();
    for (const char* name : {"one", "two", "three"})
        spaces.addSnapshot(QString::fromLatin1(name), SpaceScreen::all, SpaceFocusMode::keep, {});
    expectTheRule("before any sheet");

    // Where the sheet is opened from, how it is opened, and how it is answered.
    struct Case {
        const char* name;
        LauncherMode from;
        std::function<void()> open;
        std::function<void(QDialog*)> answer;
    };
    const auto deleteQuestion = [](const char* name) {
        return [name] { tile(QString::fromLatin1(name))->confirmDelete(); };
    };
    const auto byKey = [this](uint8_t key) { return [this, key](QDialog*) { test::press(*x_, key); }; };
    // The destructive button, clicked with the pointer.
    const auto clickConfirm = [](QDialog* dialog) {
        auto* question = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(question, nullptr);
        for (QAbstractButton* button : question->buttons())
            if (button != question->defaultButton()) {
                ASSERT_TRUE(test::clickAt(test::onScreen(button, button->rect())));
                return;
            }
    };
    const Case cases[] = {
        {"a delete question answered with Return", LauncherMode::space, deleteQuestion("one"),
         byKey(kReturn)},
        {"a delete question answered with Escape", LauncherMode::space, deleteQuestion("one"),
         byKey(kEscape)},
        {"a delete question confirmed with a click", LauncherMode::space, deleteQuestion("three"),
         clickConfirm},
        {"a delete question in the sorted list answered with Return", LauncherMode::spaceSorting,
         deleteQuestion("one"), byKey(kReturn)},
        {"a delete question in the sorted list confirmed with a click", LauncherMode::spaceSorting,
         deleteQuestion("two"), clickConfirm},
        {"New Snapshot cancelled with Escape", LauncherMode::space,
         [] { test::launcherControl("plus")->click(); }, byKey(kEscape)},
        {"a duplicate sheet cancelled with Escape", LauncherMode::space,
         [] { tile(QStringLiteral("one"))->openDuplicateDialog(); }, byKey(kEscape)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showSpace();
        if (c.from == LauncherMode::spaceSorting) {
            test::launcherControl("list.number")->click();
            ASSERT_TRUE(
                spinUntil([] { return LauncherWin::shared().mode() == LauncherMode::spaceSorting; }, 3000));
        }
        c.open();
        QPointer<QDialog> dialog;
        ASSERT_TRUE(spinUntil([&] { return (dialog = openDialog()) && dialog->isActiveWindow(); }, 10000))
            << "nothing opened";
        test::settleFor(200);
        c.answer(dialog);
        ASSERT_TRUE(spinUntil([&] { return !dialog || !dialog->isVisible(); }, 5000)) << "it stayed open";
        test::settleFor(300);
        // An Escape that closed the sheet is the sheet's: the launcher beneath stays.
        EXPECT_TRUE(shown()) << "the launcher went with the sheet";
        expectTheRule(std::string("after ") + c.name);
    }
}

// A window of ours that is no sheet (a settings window) holding the keyboard when Escape comes:
// the launcher's rule holds as it does with the keyboard in any other program's window.
TEST_F(EscapeAfterSheets, EscapeWithTheKeyboardInASettingsWindowFollowsTheRule) {
    SpaceSettingWin::shared().show();
    ASSERT_TRUE(spinUntil(
        [] { return SpaceSettingWin::shared().window() && SpaceSettingWin::shared().window()->isVisible(); },
        10000));
    QWidget* settings = SpaceSettingWin::shared().window();
    showSpace();
    test::launcherControl("list.number")->click();
    ASSERT_TRUE(spinUntil([] { return LauncherWin::shared().mode() == LauncherMode::spaceSorting; }, 3000));
    settings->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return settings->isActiveWindow(); }, 5000))
        << "the settings window took no keyboard";
    ASSERT_TRUE(shown());
    test::press(*x_, kEscape);
    EXPECT_TRUE(spinUntil([] { return !shown(); }, 3000)) << "Escape did not hide the sorted list";
    SpaceSettingWin::shared().close();
}

} // namespace
