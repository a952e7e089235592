// The sheets, dialogs and alerts the launcher and Space open, with the app's own runtime on the
// test desktop and a person's keys from the X server (XTest): each opens whole on the screen and
// above the window it was opened from, with the keyboard in its first field; Return presses the
// enabled default (Cancel in a question that removes something, which then removes nothing),
// keypad Enter too, Escape cancels. Escape in the Space view and in panel editing does nothing,
// before and after a sheet was open. ctest runs it at 1x and again at 2x.
#include "App/Controller/AppRuntime.h"
#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Components/DestructiveButton.h"
#include "DesktopRuntime.h"
#include "Launcher/Appearance/LauncherSettingWin.h"
#include "Launcher/Data/LauncherTypes.h"
#include "Launcher/Panels/SnapshotButton.h"
#include "Launcher/Window/LauncherControlButton.h"
#include "Launcher/Window/LauncherWin.h"
#include "LauncherOnDesktop.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/XConnection.h"
#include "Services/AppSettings.h"
#include "Space/SpaceManager.h"
#include "Store/DatabaseManager.h"
#include "support/Display.h"
#include "support/RunningApp.h"
#include "support/Screenshots.h"
#include "support/WindowManagerSync.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <set>

using namespace vl;

namespace {

using test::spinUntil;

// X key codes on the test server (evdev code + 8).
constexpr uint8_t kReturn = 36, kKeypadEnter = 104, kEscape = 9, kQ = 24, kW = 25, kE = 26, kA = 38, kS = 39,
                  kD = 40, kZ = 52, kX = 53, kC = 54;

class SheetsOnTheDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() { runtime_ = test::startDesktopRuntime(); }
    static void TearDownTestSuite() { test::stopDesktopRuntime(runtime_); }
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        ASSERT_NE(runtime_, nullptr);
        x_ = x11::XConnection::open();
        ASSERT_NE(x_, nullptr);
    }
    void TearDown() override {
        // A test that failed midway leaves no sheet open for the next.
        for (QWidget* window : shownDialogs())
            static_cast<QDialog*>(window)->reject();
        spinUntil([] { return shownDialogs().empty(); }, 3000);
    }

    QWidget* launcher() { return LauncherWin::shared().window(); }

    // The launcher up in a mode, with the keyboard.
    void showLauncher(LauncherMode mode) {
        LauncherWin::shared().show(mode, false);
        ASSERT_TRUE(spinUntil(
            [&] {
                return launcher() && launcher()->isVisible() && launcher()->isActiveWindow() &&
                       LauncherWin::shared().mode() == mode;
            },
            10000))
            << "the launcher did not come up with the keyboard";
        test::settleFor(300); // the fade-in and the content's drop-in
    }

    static std::set<QWidget*> shownDialogs() {
        std::set<QWidget*> shown;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && qobject_cast<QDialog*>(window)) shown.insert(window);
        return shown;
    }

    // The dialog `open` brings up, once it has the keyboard.
    QDialog* opened(const std::function<void()>& open) {
        const auto before = shownDialogs();
        open();
        QDialog* dialog = nullptr;
        spinUntil(
            [&] {
                for (QWidget* window : shownDialogs())
                    if (!before.count(window)) dialog = qobject_cast<QDialog*>(window);
                return dialog && dialog->isActiveWindow();
            },
            10000);
        EXPECT_NE(dialog, nullptr) << "no dialog opened";
        if (dialog) {
            EXPECT_TRUE(dialog->isActiveWindow()) << "the dialog did not get the keyboard";
        }
        return dialog;
    }

    // The order the window manager stacks its windows in, bottom to top.
    std::vector<xcb_window_t> stacking() { return test::stackingOrder(*x_); }

    // Whole inside the work area with its frame, and above the window it was opened from.
    void expectPlacedOver(QWidget* window, QWidget* opener, const std::string& name) {
        ASSERT_TRUE(window && opener && window->windowHandle());
        // Where the window manager has put it by now (a sheet grows and is placed again once its
        // content comes), framed as the manager says. The widget's own frameGeometry() can keep
        // a frame Qt read while the manager was still building it (0x0 at 2x) until the window
        // next moves; the window's margins are read again when the manager tells them.
        EXPECT_TRUE(test::windowManagerCaughtUp(*x_)) << name;
        const auto frameMargins = [&] { return window->windowHandle()->frameMargins(); };
        spinUntil(
            [&] {
                const QMargins m = frameMargins();
                return m.top() > 0 && m.left() >= 0 && m.right() >= 0 && m.bottom() >= 0;
            },
            2000); // framed
        const QRect frame = window->geometry().marginsAdded(frameMargins());
        const QRect area = window->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(frame))
            << name << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
            << " not inside " << area.width() << "x" << area.height();
        const auto order = stacking();
        const auto at = [&](QWidget* w) {
            return std::find(order.begin(), order.end(), xcb_window_t(w->winId())) - order.begin();
        };
        if (at(opener) < qsizetype(order.size()) && at(window) < qsizetype(order.size())) {
            EXPECT_GT(at(window), at(opener)) << name << " opened beneath its opener";
        }
    }

    // The keyboard in the dialog's first text field. A sheet that lists the desktop's windows first shows its
    // fields once it has them.
    static void expectKeyboardInField(QDialog* dialog, const std::string& name) {
        const bool inField = spinUntil(
            [&] {
                auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                return field && field->window() == dialog;
            },
            10000);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(inField) << name << ": the keyboard is not in its first field but in "
                             << (focus ? focus->metaObject()->className() : "nothing") << " of "
                             << (focus ? focus->window()->metaObject()->className() : "-")
                             << ", the dialog active: " << dialog->isActiveWindow();
    }

    void typeAndPress(std::initializer_list<uint8_t> letters, uint8_t answer) {
        for (uint8_t letter : letters)
            test::press(*x_, letter);
        test::press(*x_, answer);
    }

    // Held before the key that closes it: a closed sheet deletes itself.
    static bool closes(const QPointer<QDialog>& watched) {
        return spinUntil([&] { return !watched || !watched->isVisible(); }, 5000);
    }

    static bool hasPanel(const QString& name) {
        for (const PanelTable& panel : DatabaseManager::shared().mainPanels())
            if (panel.name == name) return true;
        return false;
    }
    static bool hasSnapshot(const QString& name) {
        for (const SpaceTable& space : LauncherWin::shared().spaces().availableSpaces())
            if (space.name == name) return true;
        return false;
    }

    // Escape with nothing open leaves the launcher up in its mode.
    void expectEscapeDoesNothing(LauncherMode mode, const std::string& when) {
        test::press(*x_, kEscape);
        test::settleFor(400);
        EXPECT_TRUE(launcher() && launcher()->isVisible() && LauncherWin::shared().mode() == mode)
            << "Escape left the launcher's mode " << int(mode) << " " << when;
    }

    // The screen as the person sees it with the sheet open: screenshots/<name>-<scale>.png.
    static void picture(const QString& name) {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QString scale = QString::number(qApp->devicePixelRatio(), 'f', 1) + QStringLiteral("x");
        screen->grabWindow(0).save(test::screenshotDir() + "/" + name + "-" + scale + ".png");
    }

    inline static AppRuntime* runtime_ = nullptr;
    std::unique_ptr<x11::XConnection> x_;
};

TEST_F(SheetsOnTheDesktop, PanelSheetsAnswerReturnEnterAndEscape) {
    showLauncher(LauncherMode::launcher);
    ASSERT_NE(test::launcherControl("list.bullet"), nullptr);
    test::launcherControl("list.bullet")->click();
    ASSERT_TRUE(
        spinUntil([&] { return test::launcherControl("plus.rectangle.on.rectangle") != nullptr; }, 5000));
    expectEscapeDoesNothing(LauncherMode::settings, "in panel editing");

    const auto newPanel = [&] {
        return opened([&] { test::launcherControl("plus.rectangle.on.rectangle")->click(); });
    };
    QPointer<QDialog> sheet = newPanel();
    ASSERT_NE(sheet, nullptr);
    expectPlacedOver(sheet, launcher(), "New panel");
    expectKeyboardInField(sheet, "New panel");
    picture("sheet-new-panel");
    typeAndPress({kQ, kW, kE}, kReturn);
    EXPECT_TRUE(closes(sheet)) << "Return did not confirm New panel";
    EXPECT_TRUE(spinUntil([] { return hasPanel("qwe"); }, 5000));

    sheet = newPanel();
    ASSERT_NE(sheet, nullptr);
    typeAndPress({kA, kS, kD}, kEscape);
    EXPECT_TRUE(closes(sheet)) << "Escape did not cancel New panel";
    test::settleFor(300);
    EXPECT_FALSE(hasPanel("asd"));

    sheet = newPanel();
    ASSERT_NE(sheet, nullptr);
    typeAndPress({kZ, kX, kC}, kKeypadEnter);
    EXPECT_TRUE(closes(sheet)) << "keypad Enter did not confirm New panel";
    EXPECT_TRUE(spinUntil([] { return hasPanel("zxc"); }, 5000));
    expectEscapeDoesNothing(LauncherMode::settings, "after a sheet was answered");

    // The panel's gear menu: Add a link, then Remove panel, which Return must not do.
    const auto menuRow = [&](const QString& panel, const char* key) {
        return opened([&] {
            auto* gear = launcher()->findChild<QAbstractButton*>(QStringLiteral("panel-menu-") + panel);
            ASSERT_NE(gear, nullptr);
            gear->click();
            QMenu* menu = nullptr;
            ASSERT_TRUE(spinUntil(
                [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                3000));
            for (QAction* action : menu->actions())
                if (action->text() == localized(QString::fromLatin1(key))) {
                    menu->close();
                    action->trigger();
                    return;
                }
            FAIL() << "no row " << key;
        });
    };
    ASSERT_TRUE(spinUntil([&] { return launcher()->findChild<QAbstractButton*>("panel-menu-qwe"); }, 5000));
    sheet = menuRow("qwe", "launcher.panel.settings.add_web");
    ASSERT_NE(sheet, nullptr);
    expectPlacedOver(sheet, launcher(), "Add a link");
    expectKeyboardInField(sheet, "Add a link");
    picture("sheet-add-link");
    test::press(*x_, kEscape);
    EXPECT_TRUE(closes(sheet)) << "Escape did not cancel Add a link";

    for (const uint8_t answer : {kReturn, kKeypadEnter, kEscape}) {
        SCOPED_TRACE(int(answer));
        sheet = menuRow("qwe", "launcher.panel.settings.remove_panel");
        ASSERT_NE(sheet, nullptr);
        expectPlacedOver(sheet, launcher(), "Remove panel");
        auto* question = qobject_cast<QMessageBox*>(sheet.data());
        ASSERT_NE(question, nullptr);
        ASSERT_NE(question->defaultButton(), nullptr);
        EXPECT_EQ(question->defaultButton()->property("vlResponse").toInt(), 1001) // Cancel
            << "Remove panel defaults to removing";
        bool drawnDestructive = false;
        for (QAbstractButton* button : question->buttons())
            drawnDestructive =
                drawnDestructive || kit::isMarkedDestructive(qobject_cast<QPushButton*>(button));
        EXPECT_TRUE(drawnDestructive);
        if (answer == kReturn) picture("sheet-remove-panel");
        test::press(*x_, answer);
        EXPECT_TRUE(closes(sheet));
        test::settleFor(300);
        EXPECT_TRUE(hasPanel("qwe")) << "the panel was removed";
    }
    test::launcherControl("list.bullet")->click();
}

TEST_F(SheetsOnTheDesktop, SnapshotSheetsAnswerReturnEnterAndEscape) {
    showLauncher(LauncherMode::space);
    expectEscapeDoesNothing(LauncherMode::space, "before any sheet");
    QPointer<QDialog> sheet = opened([&] { test::launcherControl("plus")->click(); });
    ASSERT_NE(sheet, nullptr);
    expectKeyboardInField(sheet, "New Snapshot");
    expectPlacedOver(sheet, launcher(), "New Snapshot");
    picture("sheet-new-snapshot");
    typeAndPress({kQ, kW, kE}, kReturn);
    EXPECT_TRUE(closes(sheet)) << "Return did not confirm New Snapshot";
    ASSERT_TRUE(spinUntil([] { return hasSnapshot("qwe"); }, 5000));

    const auto tile = [&]() -> SnapshotButton* {
        for (auto* button : launcher()->findChildren<SnapshotButton*>())
            if (button->space().name == QLatin1String("qwe")) return button;
        return nullptr;
    };
    ASSERT_TRUE(spinUntil([&] { return tile() != nullptr; }, 5000));
    for (const uint8_t answer : {kReturn, kKeypadEnter}) {
        sheet = opened([&] { tile()->openDuplicateDialog(); });
        ASSERT_NE(sheet, nullptr);
        expectKeyboardInField(sheet, "Duplicate snapshot");
        expectPlacedOver(sheet, launcher(), "Duplicate snapshot");
        const QString copy = qobject_cast<QLineEdit*>(QApplication::focusWidget())->text() +
                             (answer == kReturn ? QStringLiteral("a") : QStringLiteral("s"));
        typeAndPress({answer == kReturn ? kA : kS}, answer);
        EXPECT_TRUE(closes(sheet)) << "Duplicate snapshot did not take key " << int(answer);
        EXPECT_TRUE(spinUntil([&] { return hasSnapshot(copy); }, 5000)) << copy.toStdString();
    }

    for (const uint8_t answer : {kReturn, kEscape}) {
        sheet = opened([&] { tile()->confirmDelete(); });
        ASSERT_NE(sheet, nullptr);
        expectPlacedOver(sheet, launcher(), "Delete snapshot");
        if (answer == kReturn) picture("sheet-delete-snapshot");
        test::press(*x_, answer);
        EXPECT_TRUE(closes(sheet));
        test::settleFor(300);
        EXPECT_TRUE(hasSnapshot("qwe")) << "the snapshot was deleted by key " << int(answer);
    }
    expectEscapeDoesNothing(LauncherMode::space, "after a delete question was answered");

    // While the snapshots are sorted Escape hides the launcher, as in the panels, after the sheets too.
    test::launcherControl("list.number")->click();
    ASSERT_TRUE(spinUntil([] { return LauncherWin::shared().mode() == LauncherMode::spaceSorting; }, 3000));
    test::press(*x_, kEscape);
    EXPECT_TRUE(spinUntil([&] { return !launcher() || !launcher()->isVisible(); }, 3000))
        << "Escape no longer hides the launcher after the sheets";
}

// As the tray opens it: the settings window first, then the preview launcher beside it, which
// floats as the window does and must not cover its tabs and sliders.
TEST_F(SheetsOnTheDesktop, LauncherSettingsOpenAboveThePreviewLauncher) {
    LauncherWin::shared().hide(false);
    spinUntil([&] { return !launcher() || !launcher()->isVisible(); }, 5000);
    LauncherSettingWin::shared().show();
    ASSERT_TRUE(spinUntil(
        [&] {
            QWidget* settings = LauncherSettingWin::shared().window();
            return settings && settings->isVisible() && launcher() && launcher()->isVisible() &&
                   launcher()->windowOpacity() > 0.99;
        },
        10000))
        << "no preview launcher beside the settings window";
    test::settleFor(300);
    expectPlacedOver(LauncherSettingWin::shared().window(), launcher(), "Launcher settings");
    picture("launcher-settings-over-launcher");
    LauncherSettingWin::shared().close();
    spinUntil([] { return LauncherSettingWin::shared().window() == nullptr; }, 5000);
}

} // namespace
