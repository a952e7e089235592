// Our windows on a small screen, as the app opens them with its own runtime on the test desktop
// (ctest runs them at 1x and again at 2x, where the screen is 960x540 points): onboarding fits
// the work area and shows each page from its top with its main button in sight; a name longer
// than its tile shows the lines that fit (four at most), the last one ending in an ellipsis,
// whole in the tooltip, and never runs past the tile; New Snapshot stays inside the launcher once
// its window list arrives, and a toast shown meanwhile leaves the sheet's buttons free.
#include "App/Controller/AppRuntime.h"
#include "Base/SettingsStore.h"
#include "Components/CommonButton.h"
#include "Components/Toast.h"
#include "DesktopRuntime.h"
#include "Launcher/Data/LauncherTypes.h"
#include "Launcher/Panels/AppsPanelView.h"
#include "Launcher/Panels/LinkButton.h"
#include "Launcher/Panels/LinkTextContent.h"
#include "Launcher/Window/LauncherControlButton.h"
#include "Launcher/Window/LauncherWin.h"
#include "LauncherOnDesktop.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/XConnection.h"
#include "Services/AppSettings.h"
#include "Settings/ConfigPage.h"
#include "Settings/OnboardingView.h"
#include "Settings/OnboardingWin.h"
#include "Settings/WelcomePage.h"
#include "Space/SnapshotDialog.h"
#include "support/Display.h"
#include "support/RunningApp.h"
#include "support/Screenshots.h"
#include "support/XTestInput.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolTip>

#include <memory>
#include <vector>

using namespace vl;

namespace {

using test::spinUntil;

// X key codes on the test server (evdev code + 8).
constexpr uint8_t kReturn = 36, kEscape = 9, kQ = 24, kZ = 52, kX = 53;

QString scaleName() {
    return QString::number(qApp->devicePixelRatio(), 'f', 1) + QStringLiteral("x");
}

// The screen as the person sees it: screenshots/<name>-<scale>.png.
void picture(const QString& name) {
    QGuiApplication::primaryScreen()->grabWindow(0).save(test::screenshotDir() + "/" + name + "-" +
                                                         scaleName() + ".png");
}

QRect workArea(const QWidget* window) {
    return window->screen()->availableGeometry();
}

// Whole inside the work area with the window manager's frame.
void expectInsideWorkArea(const QWidget* window, const std::string& name) {
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(workArea(window).contains(frame))
        << name << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << " not inside " << workArea(window).width() << "x" << workArea(window).height();
}

// ---- Onboarding --------------------------------------------------------------------------------

// The widget whole inside the scroll area's viewport, as the window shows it now.
bool inSight(const QScrollArea* area, const QWidget* widget) {
    if (!widget->isVisible()) return false;
    const QRect shown(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
    return area->viewport()->rect().contains(shown);
}

// A fresh home's first run: the app opens onboarding itself, Return goes from the welcome page to
// the configuration page and Return again starts the app.
TEST(OnboardingOnTheDesktop, EachPageOpensFromItsTopWithItsButtonInSight) {
    VL_REQUIRE_DISPLAY();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    auto& store = SettingsStore::shared();
    store.setValue(AppSettings::firstRunKey, true);
    store.setValue("appAutoCheckUpdate", false);
    auto runtime = std::make_unique<AppRuntime>();
    runtime->useDesktop(x11::makeDesktop());
    runtime->launch();
    ASSERT_TRUE(spinUntil(
        [] {
            QWidget* window = OnboardingWin::shared().window();
            return window && window->isVisible() && window->isActiveWindow() &&
                   window->frameGeometry() != window->geometry();
        },
        10000))
        << "onboarding did not open with the keyboard";
    QWidget* window = OnboardingWin::shared().window();
    OnboardingView* view = OnboardingWin::shared().view();
    auto* area = window->findChild<QScrollArea*>("pageScrollArea");
    ASSERT_TRUE(view && area);

    struct Page {
        const char* name;
        int index;
        QWidget* button;
    };
    for (const Page& page : {Page{"welcome", 0, view->welcomePage()->startButton()},
                             Page{"configuration", 1, view->configPage()->launchButton()}}) {
        SCOPED_TRACE(page.name);
        if (page.index == 1) test::press(*x, kReturn);
        ASSERT_TRUE(spinUntil([&] { return view->currentPage() == page.index; }, 5000));
        // Revealed a turn after the page comes; the fade of the page before takes 0.3 s.
        const bool shown = spinUntil(
            [&] { return area->verticalScrollBar()->value() == 0 && inSight(area, page.button); }, 3000);
        test::settleFor(400);
        picture(QStringLiteral("onboarding-%1").arg(QLatin1String(page.name)));
        EXPECT_TRUE(shown) << "scrolled to " << area->verticalScrollBar()->value() << " of "
                           << area->verticalScrollBar()->maximum()
                           << ", the main button in sight: " << inSight(area, page.button);
        EXPECT_EQ(area->verticalScrollBar()->value(), 0) << "the page does not show its top";
        expectInsideWorkArea(window, page.name);
    }

    test::press(*x, kReturn); // launch
    EXPECT_TRUE(spinUntil([] { return !OnboardingWin::shared().window(); }, 5000)) << "onboarding stayed";
    AppRuntime* started = runtime.release();
    test::stopDesktopRuntime(started);
}

// ---- The rest with onboarding done -------------------------------------------------------------

// An installed application with a short name and one whose name takes more lines than a search
// tile holds; both start with "Zqx", the short one sorts first and sets the grid's row height.
const QString kLongName = QStringLiteral(
    "Zqx Long Application Name With Many Words That Keep Going Across The Lines Of Its Tile Until "
    "There Is No More Room Left For Them And The Rest Has To Be Cut Short Somewhere Near The End");

class SmallScreen : public test::DesktopRuntimeSuite {
protected:
    static void SetUpTestSuite() {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications";
        QDir().mkpath(folder);
        writeEntry(folder + "/zqx-short.desktop", QStringLiteral("Zqx"));
        writeEntry(folder + "/zqx-long.desktop", kLongName);
        DesktopRuntimeSuite::SetUpTestSuite();
    }
    void TearDown() override {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && qobject_cast<QDialog*>(window))
                static_cast<QDialog*>(window)->reject();
        for (QProcess* process : windows_) {
            process->kill();
            process->waitForFinished(3000);
            delete process;
        }
    }

    static void writeEntry(const QString& path, const QString& name) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n").arg(name).toUtf8());
    }

    static QWidget* launcher() { return LauncherWin::shared().window(); }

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

    static LinkButton* tileNamed(const QString& name) {
        if (!launcher()) return nullptr;
        for (auto* tile : launcher()->findChildren<LinkButton*>())
            if (tile->isVisible() && tile->link().displayName() == name) return tile;
        return nullptr;
    }

    // The tile's drawing below its text box (the padding at its bottom) holds no text: a name
    // cut in the middle of a line would be drawn there, up to the tile's edge.
    static bool nothingDrawnBelowTheText(LinkButton* tile) {
        const QImage image = tile->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const int left = int((tile->padding() + tile->iconEdge() + 10) * ratio);
        const int right = int((tile->width() - 2 * tile->padding() - 8) * ratio);
        const int top = int((tile->height() - tile->padding() + 1) * ratio);
        const int bottom = int((tile->height() - 3) * ratio);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (image.pixel(x, y) != image.pixel(left, top)) return false;
        return true;
    }

    // The tile's rectangle meets none of its neighbours'.
    static void expectApartFromTheOthers(LinkButton* tile) {
        for (auto* other : tile->parentWidget()->findChildren<LinkButton*>(Qt::FindDirectChildrenOnly))
            if (other != tile && other->isVisible()) {
                EXPECT_FALSE(other->geometry().intersects(tile->geometry()))
                    << other->link().displayName().toStdString();
            }
    }

    // The pointer rests on the tile (xdotool, its own program): the tooltip says `text`.
    static bool tooltipSays(LinkButton* tile, const QString& text) {
        const QPoint at = test::onScreen(tile, tile->rect());
        // From beside it, so that xdotool's wait for the move has a move to wait for.
        test::xdotool({"mousemove", "--sync", QString::number(at.x() + 7), QString::number(at.y() + 7)});
        test::xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
        return spinUntil([&] { return QToolTip::isVisible() && QToolTip::text() == text; }, 5000);
    }

    std::vector<QProcess*> windows_;
};

// All applications in the search's grid, whose rows take the height of the first result: the
// long name shows the lines that fit, the last ending in an ellipsis, and says itself whole in
// the tooltip. In the apps column of panel editing, where a row takes the height its name needs,
// the same name takes the few lines any tile shows.
TEST_F(SmallScreen, ANameLongerThanItsTileEndsInAnEllipsisAndShowsWholeInItsTooltip) {
    showLauncher(LauncherMode::search);
    for (uint8_t key : {kZ, kQ, kX})
        test::press(*x_, key);
    ASSERT_TRUE(spinUntil([&] { return tileNamed(kLongName) && tileNamed("Zqx"); }, 10000))
        << "no search tiles for the two applications";
    LinkButton* tile = tileNamed(kLongName);
    test::settleFor(300);
    picture("long-name-search");
    const QStringList lines = tile->shownNameLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.join("|").toStdString();
    QString shown = lines.join(QString());
    shown.chop(1);
    EXPECT_TRUE(kLongName.startsWith(shown.trimmed())) << shown.toStdString();
    EXPECT_LT(shown.size(), kLongName.size());
    EXPECT_TRUE(nothingDrawnBelowTheText(tile)) << "a line was cut by the tile's edge";
    expectApartFromTheOthers(tile);
    EXPECT_TRUE(tooltipSays(tile, kLongName)) << "tooltip: " << QToolTip::text().toStdString();
    test::press(*x_, kEscape);
    test::press(*x_, kEscape);
    QToolTip::hideText();

    showLauncher(LauncherMode::launcher);
    ASSERT_TRUE(spinUntil(
        [&] {
            for (auto* button : launcher()->findChildren<LauncherControlButton*>())
                if (button->isVisible() && button->look().symbol == QLatin1String("list.bullet")) {
                    button->click();
                    return true;
                }
            return false;
        },
        5000));
    ASSERT_TRUE(spinUntil([&] { return launcher()->findChild<AppsPanelView*>(); }, 5000));
    auto* apps = launcher()->findChild<AppsPanelView*>();
    apps->setSearchText("zqx");
    ASSERT_TRUE(spinUntil([&] { return tileNamed(kLongName) != nullptr; }, 5000)) << "not in the apps column";
    tile = tileNamed(kLongName);
    test::settleFor(300);
    picture("long-name-apps-column");
    // A row there takes the height its name needs, up to the few lines any tile shows.
    const QStringList shownThere = tile->shownNameLines();
    EXPECT_LE(shownThere.size(), LinkTextContent::kMostNameLines);
    QString start = shownThere.join(QString());
    if (start.endsWith(QChar(0x2026))) start.chop(1);
    EXPECT_TRUE(start == kLongName || (shownThere.size() == LinkTextContent::kMostNameLines &&
                                       kLongName.startsWith(start.trimmed())))
        << shownThere.join("|").toStdString();
    EXPECT_TRUE(nothingDrawnBelowTheText(tile));
    expectApartFromTheOthers(tile);
    apps->setSearchText(QString());
    LauncherWin::shared().hide(false);
}

// Enough windows for a list longer than the room at 2x: the sheet stays inside the launcher (and
// the work area), its list scrolls, and a toast shown meanwhile covers none of it.
TEST_F(SmallScreen, NewSnapshotStaysInsideTheLauncherAndAToastLeavesItFree) {
    for (int i = 0; i < 6; ++i) {
        auto* process = new QProcess;
        process->start("xmessage", {"-geometry", QStringLiteral("+%1+%2").arg(40 + 30 * i).arg(40 + 30 * i),
                                    QStringLiteral("window %1").arg(i)});
        windows_.push_back(process);
    }
    for (QProcess* process : windows_)
        ASSERT_TRUE(process->waitForStarted(5000)) << "xmessage is not installed";
    test::settleFor(500);
    showLauncher(LauncherMode::space);
    QAbstractButton* add = nullptr;
    for (auto* button : launcher()->findChildren<LauncherControlButton*>())
        if (button->isVisible() && button->look().symbol == QLatin1String("plus")) add = button;
    ASSERT_NE(add, nullptr);
    // One toast is up before the sheet opens, one comes while it is open.
    Toast::showPersistent(QStringLiteral("A toast shown before the sheet"));
    add->click();
    QPointer<SnapshotDialog> sheet;
    ASSERT_TRUE(spinUntil(
        [&] {
            sheet = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<SnapshotDialog*>(window); dialog && dialog->isVisible())
                    sheet = dialog;
            return sheet && !sheet->isLoading() && sheet->confirmButton() &&
                   sheet->confirmButton()->isVisible();
        },
        10000))
        << "New Snapshot did not show its windows";
    EXPECT_GE(sheet->windows().size(), 6);
    // Its size and place settle once the list is in, and the window manager has framed it.
    test::settled(sheet);
    picture("sheet-new-snapshot-windows");
    expectInsideWorkArea(sheet, "New Snapshot");
    const QRect room = launcher()->frameGeometry();
    EXPECT_LE(sheet->frameGeometry().bottom(), room.bottom())
        << "the sheet's bottom " << sheet->frameGeometry().bottom() << " is past the launcher's "
        << room.bottom();
    EXPECT_GE(sheet->frameGeometry().top(), room.top());

    QWidget* toast = ToastWin::shared().panel();
    const auto expectButtonsFree = [&](const char* which) {
        SCOPED_TRACE(which);
        ASSERT_TRUE(spinUntil([&] { return toast && toast->isVisible(); }, 3000));
        test::settleFor(100);
        for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
            if (!button->isVisible()) continue;
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(workArea(sheet).contains(onScreen))
                << button->text().toStdString() << " is off the screen";
            EXPECT_FALSE(toast->geometry().intersects(onScreen))
                << "the toast at " << toast->y() << " covers " << button->text().toStdString();
        }
        EXPECT_TRUE(workArea(sheet).contains(toast->geometry()));
    };
    expectButtonsFree("the toast shown before");
    Toast::show(std::nullopt, QStringLiteral("Snapshot saved"));
    expectButtonsFree("the toast shown while it is open");
    picture("sheet-new-snapshot-toast");
    ToastWin::shared().hide();

    test::press(*x_, kEscape);
    EXPECT_TRUE(spinUntil([&] { return !sheet || !sheet->isVisible(); }, 5000));
    LauncherWin::shared().hide(false);
}

} // namespace
