// Sheets and alerts over the window that opened them, with the app's own runtime on the test
// desktop, windows opened as the tray opens them, clicks and keys from xdotool run as its own
// program: New Snapshot opened from Space's settings lists the windows that fit the work area; a
// window whose sheet or alert closed has the keyboard again, and in the launcher's sorted list one
// Escape then hides it; a refused web address says what a web link may open and puts the keyboard
// back in the address with its text selected. ctest runs it at 1x and again at 2x.
#include "App/Controller/AppRuntime.h"
#include "App/Controller/StatusBarView.h"
#include "App/Controller/StatusMenuModel.h"
#include "Base/Localization.h"
#include "Components/SelectAddButton.h"
#include "DesktopRuntime.h"
#include "Launcher/Data/LauncherTypes.h"
#include "Launcher/Panels/PanelHeader.h"
#include "Launcher/Panels/PanelSymbolButton.h"
#include "Launcher/Panels/SnapshotButton.h"
#include "Launcher/Panels/WebDialog.h"
#include "Launcher/Window/LauncherControlButton.h"
#include "Launcher/Window/LauncherWin.h"
#include "LauncherOnDesktop.h"
#include "Space/SnapshotDialog.h"
#include "Space/SpaceManager.h"
#include "Space/SpaceSettingWin.h"
#include "Space/WindowSnapshotRow.h"
#include "support/Display.h"
#include "support/RunningApp.h"
#include "support/Screenshots.h"
#include "support/XTestInput.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

using namespace vl;

namespace {

using test::click;
using test::key;
using test::launcher;
using test::settled;
using test::spinUntil;
using test::xFocus;

QString scaleName() {
    return QString::number(qApp->devicePixelRatio(), 'f', 1) + QStringLiteral("x");
}

bool type(const QString& letters) {
    return test::xdotool({"type", "--delay", "30", letters});
}

// The X server sends the keys to the window.
bool hasKeyboard(const QWidget* window) {
    return spinUntil([&] { return xFocus() == window->winId(); }, 5000);
}

QString describeFocus() {
    const QWidget* active = QApplication::activeWindow();
    return QStringLiteral("active window: %1, X focus: 0x%2")
        .arg(active ? active->metaObject()->className() + QStringLiteral(" ") + active->windowTitle()
                    : QStringLiteral("none"))
        .arg(xFocus(), 0, 16);
}

class KeyboardBackToOpener : public test::DesktopRuntimeSuite {
protected:
    void TearDown() override {
        test::rejectOpenDialogs();
        for (auto& process : windows_) {
            process->kill();
            process->waitForFinished(3000);
        }
        SpaceSettingWin::shared().close();
        LauncherWin::shared().hide(false);
        for (const auto& snapshot : SpaceManager::shared().availableSpaces())
            SpaceManager::shared().deleteSpace(snapshot.id);
        test::settleFor(300);
    }

    // Windows of another program, each mapped before this returns.
    void openWindows(int count) {
        for (int i = 0; i < count; ++i) {
            const QString title = QStringLiteral("opener window %1").arg(i);
            auto process = std::make_unique<QProcess>();
            process->start("xmessage",
                           {"-geometry", QStringLiteral("+%1+%2").arg(40 + 30 * i).arg(40 + 30 * i), "-title",
                            title, title});
            ASSERT_TRUE(process->waitForStarted(5000)) << "xmessage is not installed";
            ASSERT_EQ(QProcess::execute("xdotool", {"search", "--sync", "--onlyvisible", "--name", title}),
                      0);
            windows_.push_back(std::move(process));
        }
    }

    // Space's settings, opened from the tray, with the keyboard.
    QWidget* openSpaceSettings() {
        EXPECT_TRUE(trayRow(StatusMenuAction::ShowSpaceSettings));
        QWidget* window = nullptr;
        EXPECT_TRUE(spinUntil(
            [&] {
                window = SpaceSettingWin::shared().window();
                return window && window->isVisible() && window->isActiveWindow();
            },
            10000))
            << "Space's settings did not open with the keyboard";
        return window;
    }

    static QDialog* shownDialog() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) return dialog;
        return nullptr;
    }
    template <class Dialog> static Dialog* waitForDialog(int ms = 10000) {
        Dialog* found = nullptr;
        spinUntil(
            [&] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<Dialog*>(window);
                        dialog && dialog->isVisible() && dialog->isActiveWindow())
                        found = dialog;
                return found != nullptr;
            },
            ms);
        return found;
    }

    static void showLauncher(LauncherMode mode) { ASSERT_TRUE(test::showLauncherWithKeyboard(mode)); }
    std::vector<std::unique_ptr<QProcess>> windows_;
};

// More windows than the list shows without scrolling: the sheet opened with "+" on the 299-point
// settings window lists as many as the work area has room for (three before it scrolls), not one.
TEST_F(KeyboardBackToOpener, NewSnapshotFromSpaceSettingsListsTheWindowsThatFit) {
    openWindows(6);
    QWidget* settings = openSpaceSettings();
    ASSERT_NE(settings, nullptr);
    settled(settings);
    auto* add = settings->findChild<SelectAddButton*>();
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(click(add));
    SnapshotDialog* sheet = nullptr;
    ASSERT_TRUE(spinUntil(
        [&] {
            sheet = qobject_cast<SnapshotDialog*>(shownDialog());
            return sheet && !sheet->isLoading() && sheet->windows().size() >= 6 &&
                   sheet->findChildren<WindowSnapshotRow*>().size() >= 6;
        },
        10000))
        << "New Snapshot did not list the windows";
    settled(sheet);
    test::saveDesktopScreenshots("new-snapshot-from-space-settings-" + scaleName(), {settings, sheet});

    const QRect work = sheet->screen()->availableGeometry();
    EXPECT_TRUE(work.contains(sheet->frameGeometry()))
        << "the sheet is not whole in the work area: " << sheet->frameGeometry().y() << "+"
        << sheet->frameGeometry().height() << " in " << work.height();
    // The rows the list shows whole.
    auto* list = sheet->findChildren<WindowSnapshotRow*>().first()->parentWidget();
    QScrollArea* scroll = nullptr;
    for (QWidget* holder = list; holder && !scroll; holder = holder->parentWidget())
        scroll = qobject_cast<QScrollArea*>(holder);
    ASSERT_NE(scroll, nullptr);
    int whole = 0;
    int rowHeight = 0;
    for (WindowSnapshotRow* row : sheet->findChildren<WindowSnapshotRow*>()) {
        rowHeight = std::max(rowHeight, row->height());
        const QRect shown(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
        if (scroll->viewport()->rect().contains(shown)) ++whole;
    }
    // Three rows before it scrolls; fewer only when the sheet takes the work area's height.
    const bool fillsTheHeight = sheet->frameGeometry().height() + rowHeight > work.height();
    EXPECT_TRUE(whole >= 3 || (whole >= 1 && fillsTheHeight))
        << whole << " rows shown whole in a list " << scroll->height() << " high; the sheet is "
        << sheet->frameGeometry().height() << " of " << work.height() << " high";
    EXPECT_GT(scroll->height(), 2 * rowHeight) << "the list shows about one row";
    ASSERT_TRUE(key("Escape"));
    EXPECT_TRUE(spinUntil([&] { return !shownDialog(); }, 5000));
}

// Whatever a window opened and however it was answered, the window has the keyboard again: Space's
// settings after New Snapshot and a delete question, the launcher after New Snapshot, a duplicate
// sheet and a delete question, each closed by a quick key tap, where one Escape then hides its
// sorted list.
TEST_F(KeyboardBackToOpener, AfterASheetOrAlertItsOpenerHasTheKeyboard) {
    SpaceManager& spaces = SpaceManager::shared();
    for (const char* name : {"one", "two", "three", "four"})
        spaces.addSnapshot(QString::fromLatin1(name), SpaceScreen::all, SpaceFocusMode::keep, {});

    QWidget* settings = openSpaceSettings();
    ASSERT_NE(settings, nullptr);
    settled(settings);
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* answer;
    };
    const auto deleteButton = [&] {
        for (auto* button : settings->findChildren<QToolButton*>())
            if (button->isVisible() && button->toolTip() == localized("quova.info.delete")) return button;
        return static_cast<QToolButton*>(nullptr);
    };
    const Case inSettings[] = {
        {"New Snapshot cancelled with Escape", [&] { click(settings->findChild<SelectAddButton*>()); },
         "Escape"},
        {"a delete question answered with Escape", [&] { click(deleteButton()); }, "Escape"},
        {"a delete question answered with Return", [&] { click(deleteButton()); }, "Return"},
    };
    for (const Case& c : inSettings) {
        SCOPED_TRACE(c.name);
        c.open();
        QPointer<QDialog> dialog = waitForDialog<QDialog>();
        ASSERT_TRUE(dialog) << "nothing opened with the keyboard";
        test::settleFor(200);
        ASSERT_TRUE(key(c.answer));
        ASSERT_TRUE(spinUntil([&] { return !dialog || !dialog->isVisible(); }, 5000)) << "it stayed open";
        EXPECT_TRUE(hasKeyboard(settings))
            << "Space's settings did not get the keyboard back; " << describeFocus().toStdString();
    }
    EXPECT_EQ(spaces.availableSpaces().size(), 4) << "Return in a delete question removed a snapshot";
    SpaceSettingWin::shared().close();

    const auto tile = [](const QString& name) {
        for (auto* button : launcher()->findChildren<SnapshotButton*>())
            if (button->isVisible() && button->space().name == name) return button;
        return static_cast<SnapshotButton*>(nullptr);
    };
    const Case inLauncher[] = {
        {"New Snapshot cancelled with Escape", [] { click(test::launcherControl("plus")); }, "Escape"},
        {"a duplicate sheet cancelled with Escape",
         [&] {
             if (SnapshotButton* button = tile("two")) button->openDuplicateDialog();
         },
         "Escape"},
        {"a delete question answered with Return",
         [&] {
             if (SnapshotButton* button = tile("two")) button->confirmDelete();
         },
         "Return"},
    };
    for (const Case& c : inLauncher) {
        SCOPED_TRACE(c.name);
        showLauncher(LauncherMode::space);
        c.open();
        QPointer<QDialog> dialog = waitForDialog<QDialog>();
        ASSERT_TRUE(dialog) << "nothing opened with the keyboard";
        test::settleFor(200);
        ASSERT_TRUE(key(c.answer));
        ASSERT_TRUE(spinUntil([&] { return !dialog || !dialog->isVisible(); }, 5000)) << "it stayed open";
        EXPECT_TRUE(hasKeyboard(launcher()))
            << "the launcher did not get the keyboard back; " << describeFocus().toStdString();
        ASSERT_TRUE(launcher()->isVisible());
        ASSERT_TRUE(click(test::launcherControl("list.number")));
        ASSERT_TRUE(
            spinUntil([] { return LauncherWin::shared().mode() == LauncherMode::spaceSorting; }, 3000));
        ASSERT_TRUE(key("Escape"));
        EXPECT_TRUE(spinUntil([] { return !launcher() || !launcher()->isVisible(); }, 3000))
            << "Escape did not hide the sorted list";
    }
}

// "Add web link…" from a panel's menu in the launcher, a file address typed and Return: the alert
// says what a web link opens under a title that says so, and once it is answered the address field
// has the keyboard with its text selected, so that what is typed next replaces it.
TEST_F(KeyboardBackToOpener, ARefusedWebAddressSaysWhatIsAllowedAndGivesTheFieldBack) {
    showLauncher(LauncherMode::launcher);
    ASSERT_TRUE(click(test::launcherControl("list.bullet"))); // panel editing
    PanelHeader* header = nullptr;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (auto* found : launcher()->findChildren<PanelHeader*>())
                if (found->isVisible() && found->menuButton() && found->menuButton()->isVisible())
                    header = found;
            return header != nullptr;
        },
        5000))
        << "no panel with a menu in panel editing";
    test::settleFor(400); // the mode's transition
    ASSERT_TRUE(click(header->menuButton()));
    QMenu* menu = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 5000));
    QAction* addWeb = menu->findChild<QAction*>("launcher.panel.settings.add_web");
    ASSERT_NE(addWeb, nullptr);
    test::settleFor(200);
    ASSERT_TRUE(test::clickAt(test::onScreen(menu, menu->actionGeometry(addWeb))));
    QPointer<WebDialog> sheet = waitForDialog<WebDialog>();
    ASSERT_TRUE(sheet) << "the sheet did not open with the keyboard";
    test::settleFor(200);
    const QString refused = QStringLiteral("file:///etc/hosts");
    ASSERT_TRUE(type(QStringLiteral("Hosts")));
    ASSERT_TRUE(key("Tab"));
    ASSERT_TRUE(type(refused));
    ASSERT_TRUE(spinUntil([&] { return sheet->urlField()->text() == refused; }, 5000))
        << sheet->urlField()->text().toStdString();
    ASSERT_TRUE(key("Return"));

    QPointer<QMessageBox> alert = waitForDialog<QMessageBox>();
    ASSERT_TRUE(alert) << "no alert with the keyboard";
    EXPECT_EQ(alert->text(), localized("launcher.add.web.refused.title"));
    EXPECT_NE(alert->text(), localized("launcher.error.title"));
    EXPECT_TRUE(alert->informativeText().contains("https://")) << alert->informativeText().toStdString();
    test::saveDesktopScreenshots("web-address-refused-" + scaleName(), {sheet, alert});
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(spinUntil([&] { return !alert || !alert->isVisible(); }, 5000));

    ASSERT_TRUE(sheet && sheet->isVisible()) << "the sheet went with the alert";
    EXPECT_TRUE(hasKeyboard(sheet)) << "the sheet did not get the keyboard back; "
                                    << describeFocus().toStdString();
    EXPECT_TRUE(spinUntil([&] { return sheet->urlField()->hasFocus(); }, 3000)) << "not in the address field";
    EXPECT_EQ(sheet->urlField()->selectedText(), refused);
    ASSERT_TRUE(type(QStringLiteral("https://example.com")));
    EXPECT_TRUE(spinUntil([&] { return sheet->urlField()->text() == "https://example.com"; }, 5000))
        << "typed: " << sheet->urlField()->text().toStdString();
    ASSERT_TRUE(key("Escape"));
    EXPECT_TRUE(spinUntil([&] { return !sheet || !sheet->isVisible(); }, 5000));
}

} // namespace
