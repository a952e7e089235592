// The launcher and the windows around it, whole and in front where they belong, with the app's own
// runtime on the test desktop, windows opened as the tray opens them and clicks and keys from
// xdotool run as its own program: the launcher's settings window lies whole in the work area above
// the preview launcher that comes up with it, with or without a compositor, and a click on its body
// brings it back to the front after the preview was clicked, as a click on a body does for every
// settings window over the launcher; opened again and again, also as a compositor comes and goes,
// the app knows the preview where the X server shows it; a panel added to a row wider than the
// screen shows whole with the first column shown whole, the launcher opens again at the row's
// start, and the scroll bar's thumb stands out from its track in either theme; a very long link
// name takes a few lines ending in an ellipsis. ctest runs it at 1x and again at 2x.
#include "App/Controller/AppRuntime.h"
#include "App/Controller/StatusBarView.h"
#include "App/Controller/StatusMenuModel.h"
#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Components/Compositor.h"
#include "Components/SegmentedControl.h"
#include "Components/Toast.h"
#include "DesktopRuntime.h"
#include "Launcher/Appearance/LauncherSettingView.h"
#include "Launcher/Appearance/LauncherSettingWin.h"
#include "Launcher/Appearance/LauncherTheme.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LauncherTypes.h"
#include "Launcher/Panels/LinkButton.h"
#include "Launcher/Panels/LinkTextContent.h"
#include "Launcher/Window/LauncherControlButton.h"
#include "Launcher/Window/LauncherMainView.h"
#include "Launcher/Window/LauncherView.h"
#include "Launcher/Window/LauncherWin.h"
#include "LauncherOnDesktop.h"
#include "Services/AppSettings.h"
#include "Services/ThemePalettes.h"
#include "Store/DatabaseManager.h"
#include "support/Display.h"
#include "support/RunningApp.h"
#include "support/Screenshots.h"
#include "support/XTestInput.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <optional>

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

// The X server's stacking, bottom first, of the windows the window manager manages.
std::vector<quint64> stacking() {
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    xprop.waitForFinished(5000);
    std::vector<quint64> order;
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    for (const QString& part : out.section('#', 1).split(',', Qt::SkipEmptyParts))
        order.push_back(part.trimmed().toULongLong(nullptr, 16));
    return order;
}

// Whether `upper` is stacked above `lower`.
bool stackedAbove(const QWidget* upper, const QWidget* lower) {
    const auto order = stacking();
    const auto a = std::find(order.begin(), order.end(), upper->winId());
    const auto b = std::find(order.begin(), order.end(), lower->winId());
    return a != order.end() && b != order.end() && a > b;
}

// The window's place and size on the root window, in pixels, as the X server has them.
QRect serverGeometry(const QWidget* window) {
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    xwininfo.waitForFinished(5000);
    const QString out = QString::fromLatin1(xwininfo.readAllStandardOutput());
    const auto field = [&](const char* name) {
        return out.section(QLatin1String(name), 1, 1).section('\n', 0, 0).trimmed().toInt();
    };
    return {field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"),
            field("Height:")};
}

// Where `window` shows outside `over` and no control of it would take the click, clear of its
// edges (the launcher's corners are cut away without a compositor): a point in the window's own
// coordinates, or none.
std::optional<QPoint> bodySpotOutside(const QWidget* window, const QWidget* over) {
    const QRect covered = over && over->isVisible() ? over->frameGeometry() : QRect();
    for (int y = 16; y < window->height() - 16; y += 8)
        for (int x = 16; x < window->width() - 16; x += 8) {
            if (covered.contains(window->mapToGlobal(QPoint(x, y)))) continue;
            const QWidget* under = window->childAt(x, y);
            if (!under || under->focusPolicy() == Qt::NoFocus) return QPoint(x, y);
        }
    return std::nullopt;
}

class LauncherWindowsWhole : public test::DesktopRuntimeSuite {
protected:
    void TearDown() override {
        test::rejectOpenDialogs();
        LauncherSettingWin::shared().close();
        LauncherWin::shared().hide(false);
        test::settleFor(300);
    }

    static void showLauncher(LauncherMode mode) { ASSERT_TRUE(test::showLauncherWithKeyboard(mode)); }
    // The launcher's settings from their tray row, with the preview launcher that comes up beside
    // them, framed by the window manager.
    static void openSettingsAndPreview(QWidget*& settings) {
        ASSERT_TRUE(trayRow(StatusMenuAction::ShowLauncherSettings));
        ASSERT_TRUE(spinUntil(
            [&] {
                settings = LauncherSettingWin::shared().window();
                return settings && settings->isVisible() && launcher() && launcher()->isVisible() &&
                       LauncherWin::shared().isShown();
            },
            10000))
            << "the settings window and its preview did not come up";
        settled(settings);
    }
    static LauncherMainView* mainView() {
        return launcher() ? launcher()->findChild<LauncherMainView*>() : nullptr;
    }
    // The scroll area the panels' row scrolls in.
    static QScrollArea* rowScroll() {
        if (!mainView() || mainView()->panelColumns().isEmpty()) return nullptr;
        for (QWidget* holder = mainView()->panelColumns().first(); holder; holder = holder->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(holder)) return area;
        return nullptr;
    }
};

// Opened from the tray, with or without a compositor (the preview then fades in): the settings
// window lies whole in the work area above the preview launcher that comes up with it, and its tabs
// take the pointer.
class LauncherSettingsInFront : public LauncherWindowsWhole, public ::testing::WithParamInterface<bool> {
protected:
    // The compositor started for the Composited case, then the settings window opened from the tray
    // with the preview beside it, both settled.
    void openWithPreview(QWidget*& settings) {
        if (GetParam()) {
            compositor_.start(QStringLiteral("xcompmgr"), {QStringLiteral("-n")});
            if (!compositor_.waitForStarted(3000)) GTEST_SKIP() << "xcompmgr not installed";
            ASSERT_TRUE(spinUntil([] { return Compositor::isRunning(); }, 5000))
                << "the compositor is not seen";
        }
        ASSERT_NO_FATAL_FAILURE(openSettingsAndPreview(settings));
        test::settleFor(500); // the preview's fade-in
    }
    void TearDown() override {
        LauncherWindowsWhole::TearDown();
        if (compositor_.state() != QProcess::NotRunning) {
            compositor_.kill();
            compositor_.waitForFinished(3000);
        }
    }
    QProcess compositor_;
};

TEST_P(LauncherSettingsInFront, WholeInTheWorkAreaAboveThePreview) {
    QWidget* settings = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithPreview(settings));
    const QString name = (GetParam() ? QStringLiteral("composited-") : QString()) + scaleName();
    test::saveDesktopScreenshots("launcher-settings-over-preview-" + name, {settings, launcher()});

    const QRect work = settings->screen()->availableGeometry();
    EXPECT_TRUE(work.contains(settings->frameGeometry()))
        << "the settings window reaches out of the work area: " << settings->frameGeometry().y() << "+"
        << settings->frameGeometry().height() << " in " << work.y() << "+" << work.height();
    EXPECT_TRUE(spinUntil([&] { return stackedAbove(settings, launcher()); }, 3000))
        << "the preview launcher covers the settings window";
    // What the settings page shows is not covered: the middle of its tabs takes the pointer.
    LauncherSettingView* page = LauncherSettingWin::shared().page();
    ASSERT_NE(page, nullptr);
    QWidget* tabs = page->tabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(test::xdotool({"mousemove", "--sync", QString::number(test::onScreen(tabs, tabs->rect()).x()),
                               QString::number(test::onScreen(tabs, tabs->rect()).y())}));
    EXPECT_TRUE(spinUntil(
        [&] {
            QWidget* under = QApplication::widgetAt(QCursor::pos());
            return under && under->window() == settings;
        },
        3000))
        << "the pointer over the settings window's tabs is over another window";
}

// The preview clicked comes to the front and takes the keyboard; a click on the settings window's
// body beside it then brings the settings window back in front of it with the keyboard, and so does
// a click on its title bar (the window manager's frame, where only the window manager hears it), as
// the window manager and the X server tell it.
TEST_P(LauncherSettingsInFront, AClickOnItsBodyBringsItBackInFrontOfThePreview) {
    QWidget* settings = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithPreview(settings));
    QWidget* preview = launcher();
    const qreal ratio = settings->devicePixelRatioF();
    // On the preview's top edge, above its panels, where the settings window leaves it.
    std::optional<QPoint> onPreview;
    for (const int x : {preview->width() / 2, preview->width() / 4, preview->width() * 3 / 4})
        if (!onPreview && !settings->frameGeometry().contains(preview->mapToGlobal(QPoint(x, 10))))
            onPreview = QPoint(x, 10);
    ASSERT_TRUE(onPreview) << "the settings window covers the preview's top";
    const auto onBody = bodySpotOutside(settings, preview);
    ASSERT_TRUE(onBody) << "the preview covers the whole settings window";
    const QRect frame = settings->frameGeometry();
    const QPoint onTitle(frame.center().x(), (frame.top() + settings->geometry().top()) / 2);
    ASSERT_FALSE(preview->frameGeometry().contains(onTitle)) << "the preview covers the title bar";

    const std::pair<const char*, QPoint> spots[] = {
        {"body", test::onScreen(settings, QRect(*onBody, QSize(1, 1)))},
        {"title bar", test::desktopPixels(onTitle, ratio)},
    };
    for (const auto& [where, at] : spots) {
        SCOPED_TRACE(where);
        ASSERT_TRUE(click(preview, *onPreview));
        ASSERT_TRUE(
            spinUntil([&] { return xFocus() == preview->winId() && stackedAbove(preview, settings); }, 5000))
            << "the clicked preview did not come to the front";
        ASSERT_TRUE(test::clickAt(at));
        EXPECT_TRUE(
            spinUntil([&] { return xFocus() == settings->winId() && stackedAbove(settings, preview); }, 5000))
            << "a click on the settings window's " << where << " at " << at.x() << "," << at.y()
            << " left it behind the preview (X focus " << xFocus() << ", settings " << settings->winId()
            << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Compositor, LauncherSettingsInFront, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& run) {
                             return run.param ? "Composited" : "Plain";
                         });

// Each tool's settings window opened from its tray row, then the launcher shown over it by its
// shortcut: a click on the settings window's body beside the launcher brings the window to the
// front with the keyboard (the launcher, clicked outside, may also go away).
TEST_F(LauncherWindowsWhole, AToolSettingsWindowClickedBesideTheLauncherComesToTheFront) {
    for (const StatusMenuAction row :
         {StatusMenuAction::ShowSwiftSettings, StatusMenuAction::ShowMagnetSettings,
          StatusMenuAction::ShowSpaceSettings, StatusMenuAction::ShowFocusSettings,
          StatusMenuAction::ShowSlideSettings, StatusMenuAction::ShowSwitcherSettings,
          StatusMenuAction::ShowAppSettings}) {
        SCOPED_TRACE(int(row));
        QList<QWidget*> before;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible()) before.append(window);
        ASSERT_TRUE(trayRow(row));
        QPointer<QWidget> settings;
        ASSERT_TRUE(spinUntil(
            [&] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window->isVisible() && window->windowType() == Qt::Window && !before.contains(window))
                        settings = window;
                return settings != nullptr;
            },
            10000))
            << "the settings window did not come up";
        settled(settings);
        ASSERT_NO_FATAL_FAILURE(showLauncher(LauncherMode::launcher));
        QWidget* shown = launcher();
        ASSERT_TRUE(spinUntil([&] { return stackedAbove(shown, settings); }, 5000))
            << "the launcher did not come up over the settings window";

        // The body where the launcher leaves it, else the title bar's middle beside the launcher.
        QPoint at;
        if (const auto body = bodySpotOutside(settings, shown)) {
            at = test::onScreen(settings, QRect(*body, QSize(1, 1)));
        } else {
            const QRect frame = settings->frameGeometry();
            const QPoint title(frame.center().x(), (frame.top() + settings->geometry().top()) / 2);
            ASSERT_FALSE(shown->frameGeometry().contains(title)) << "the launcher covers the whole window";
            at = test::desktopPixels(title, settings->devicePixelRatioF());
        }
        ASSERT_TRUE(test::clickAt(at));
        EXPECT_TRUE(spinUntil(
            [&] {
                return xFocus() == settings->winId() &&
                       (!shown->isVisible() || stackedAbove(settings, shown));
            },
            5000))
            << "the clicked settings window did not come to the front (X focus " << xFocus() << ", window "
            << settings->winId() << ")";
        settings->close();
        LauncherWin::shared().hide(false);
        ASSERT_TRUE(spinUntil([&] { return !settings || !settings->isVisible(); }, 5000));
        ASSERT_TRUE(spinUntil([&] { return !launcher() || !launcher()->isVisible(); }, 5000));
    }
}

// The settings window opened again and again from the tray, while a compositor comes and goes: the
// preview that comes up with it is where the X server shows it also as the app knows it (the
// settings window is placed beside it, and clicks are told inside or outside by it).
TEST_F(LauncherWindowsWhole, ThePreviewOpenedAgainIsWhereTheServerShowsIt) {
    QProcess compositor;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        if (round % 4 == 1) {
            compositor.start(QStringLiteral("xcompmgr"), {QStringLiteral("-n")});
            if (!compositor.waitForStarted(3000)) GTEST_SKIP() << "xcompmgr not installed";
            ASSERT_TRUE(spinUntil([] { return Compositor::isRunning(); }, 5000))
                << "the compositor is not seen";
        } else if (round % 4 == 3) {
            compositor.kill();
            compositor.waitForFinished(3000);
            ASSERT_TRUE(spinUntil([] { return !Compositor::isRunning(); }, 5000))
                << "the compositor is still seen";
        }
        QWidget* settings = nullptr;
        ASSERT_NO_FATAL_FAILURE(openSettingsAndPreview(settings));
        test::settleFor(300); // the preview's fade-in, and what the window manager tells of it
        QWidget* preview = launcher();
        const qreal ratio = preview->devicePixelRatioF();
        QPoint known, shown;
        EXPECT_TRUE(spinUntil(
            [&] {
                known = test::desktopPixels(preview->pos(), ratio);
                shown = serverGeometry(preview).topLeft();
                return (known - shown).manhattanLength() <= 2;
            },
            3000))
            << "the app has the preview at " << known.x() << "," << known.y() << "; the X server shows it at "
            << shown.x() << "," << shown.y();
        LauncherSettingWin::shared().close();
        ASSERT_TRUE(spinUntil([&] { return !preview->isVisible(); }, 5000)) << "the preview stayed";
    }
    if (compositor.state() != QProcess::NotRunning) {
        compositor.kill();
        compositor.waitForFinished(3000);
    }
}

// Panels added with the panel sheet until the row is wider than the launcher: the new panel shows
// whole, and so does the first column shown; hidden and shown again, the launcher opens at the
// row's start; the scroll bar's thumb is nearer the panels' text colour than its track is, in the
// light and in the dark theme.
TEST_F(LauncherWindowsWhole, AnAddedPanelShowsWholeAndTheLauncherOpensAgainAtTheRowStart) {
    showLauncher(LauncherMode::launcher);
    ASSERT_TRUE(click(test::launcherControl("list.bullet"))); // panel editing
    ASSERT_TRUE(
        spinUntil([] { return test::launcherControl("plus.rectangle.on.rectangle") != nullptr; }, 5000));
    test::settleFor(400);
    QScrollArea* scroll = rowScroll();
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->horizontalScrollBar();
    const QStringList added{"Ledger", "Drafts", "Reading", "Errands", "Travel", "Archive", "Music", "Photos"};
    int count = 0;
    for (const QString& name : added) {
        SCOPED_TRACE(name.toStdString());
        const int before = int(DatabaseManager::shared().mainPanels().size());
        ASSERT_TRUE(click(test::launcherControl("plus.rectangle.on.rectangle")));
        QPointer<QDialog> sheet;
        ASSERT_TRUE(spinUntil(
            [&] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                        sheet = dialog;
                return sheet && sheet->isActiveWindow() && sheet->findChild<QLineEdit*>() &&
                       sheet->findChild<QLineEdit*>()->hasFocus();
            },
            10000))
            << "the panel sheet did not open with the keyboard in its field";
        ASSERT_TRUE(test::xdotool({"type", "--delay", "30", name}));
        ASSERT_TRUE(spinUntil([&] { return sheet->findChild<QLineEdit*>()->text() == name; }, 5000));
        ASSERT_TRUE(key("Return"));
        ASSERT_TRUE(spinUntil(
            [&] { return int(DatabaseManager::shared().mainPanels().size()) == before + 1 && !sheet; },
            10000));
        ++count;
        test::settleFor(500);
        if (bar->maximum() > 0 && count >= 2) break;
    }
    ASSERT_GT(bar->maximum(), 0) << "the row never grew wider than the launcher";
    // The new panel is the row's last column.
    QWidget* column = mainView()->panelColumns().last();
    const QRect view(QPoint(bar->value(), 0), scroll->viewport()->size());
    test::saveDesktopScreenshots("launcher-panel-added-" + scaleName(), {launcher()});
    // Whole, unless the row can scroll to no column's edge from which it would be.
    QList<QWidget*> columns = mainView()->panelColumns();
    if (mainView()->appsColumn()) columns.prepend(mainView()->appsColumn());
    const bool edgeInReach = std::any_of(columns.begin(), columns.end(), [&](QWidget* other) {
        return other->x() <= bar->maximum() && other->x() + view.width() >= column->x() + column->width();
    });
    EXPECT_TRUE((view.left() <= column->x() && column->x() + column->width() <= view.right() + 1) ||
                !edgeInReach)
        << "the new panel at " << column->x() << "+" << column->width() << " is cut in the view at "
        << view.left() << "+" << view.width();
    bool firstWhole = false;
    for (QWidget* shown : columns)
        if (shown->x() == view.left()) firstWhole = true;
    EXPECT_TRUE(firstWhole) << "the first column shown is cut: the view starts at " << view.left();

    // The thumb against its track, as the screen shows them, on a dark and on a light launcher.
    for (const auto& [theme, background] : {std::pair{"dark", "0.000000,0.000000,0.000000"},
                                            std::pair{"light", "1.000000,1.000000,1.000000"}}) {
        SCOPED_TRACE(theme);
        SettingsStore::shared().setValue("launcherBackgroundColor", QString::fromLatin1(background));
        NotificationCenter::shared().post("LauncherThemeChanged");
        ToastWin::shared().hide(); // a notice of the test desktop's own would lie over the bar
        const double textLight = LauncherTheme::fromDefaults().panelTextColor.lightnessF();
        // Where the thumb is: its length is the view's share of the row, its place the scroll's.
        // The screen is read again until it shows the new look.
        QColor thumbColour, trackColour;
        const auto thumbStandsOut = [&] {
            const int length = bar->width();
            const int range = bar->maximum() - bar->minimum();
            const int thumbLength =
                std::max(30, length * bar->pageStep() / std::max(1, range + bar->pageStep()));
            const int thumbStart =
                range > 0 ? (length - thumbLength) * (bar->value() - bar->minimum()) / range : 0;
            const QPoint origin = bar->mapToGlobal(QPoint(0, 0));
            const QImage shown =
                bar->screen()->grabWindow(0, origin.x(), origin.y(), bar->width(), bar->height()).toImage();
            if (shown.isNull()) return false;
            const qreal ratio = shown.width() / qreal(bar->width());
            const auto at = [&](int x) {
                return QColor(shown.pixel(std::clamp(int(x * ratio), 0, shown.width() - 1),
                                          std::clamp(int(bar->height() / 2 * ratio), 0, shown.height() - 1)));
            };
            // Beside the thumb, on the side with more room.
            const int before = thumbStart, after = length - thumbStart - thumbLength;
            thumbColour = at(thumbStart + thumbLength / 2);
            trackColour = at(before > after ? before / 2 : thumbStart + thumbLength + after / 2);
            const double thumbLight = thumbColour.lightnessF(), trackLight = trackColour.lightnessF();
            // Plainly apart, and the thumb the one nearer the panels' text: light on a dark
            // launcher, dark on a light one.
            return std::abs(thumbLight - trackLight) >= 0.15 &&
                   std::abs(thumbLight - textLight) < std::abs(trackLight - textLight);
        };
        EXPECT_TRUE(spinUntil(thumbStandsOut, 3000))
            << "thumb " << thumbColour.name().toStdString() << " on track "
            << trackColour.name().toStdString() << " with text of lightness " << textLight;
        test::saveDesktopScreenshots(QStringLiteral("launcher-scroll-bar-%1-%2").arg(theme, scaleName()),
                                     {launcher()});
    }
    SettingsStore::shared().remove("launcherBackgroundColor");
    NotificationCenter::shared().post("LauncherThemeChanged");

    LauncherWin::shared().hide(false);
    ASSERT_TRUE(spinUntil([] { return !launcher() || !launcher()->isVisible(); }, 5000));
    showLauncher(LauncherMode::launcher);
    // The window may be a new one.
    scroll = rowScroll();
    ASSERT_NE(scroll, nullptr);
    bar = scroll->horizontalScrollBar();
    EXPECT_EQ(bar->value(), 0) << "the launcher opens again scrolled to " << bar->value() << " of "
                               << bar->maximum();
    test::saveDesktopScreenshots("launcher-opened-again-" + scaleName(), {launcher()});
    LauncherWin::shared().hide(false);
    for (const PanelTable& panel : DatabaseManager::shared().mainPanels())
        if (added.contains(panel.name)) DataManager::shared().removePanel(panel.id);
}

// A link whose name runs to 5,000 characters: its tile takes a few lines of it, the last ending
// in an ellipsis, no taller than a tile of that many lines, and the tooltip says the name.
TEST_F(LauncherWindowsWhole, AVeryLongLinkNameTakesAFewLinesEndingInAnEllipsis) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString name;
    while (name.size() < 5000)
        name += QStringLiteral("Quarterly reports of the northern region %1 ").arg(name.size());
    name.truncate(5000);
    showLauncher(LauncherMode::launcher);
    DataManager& model = DataManager::shared();
    ASSERT_TRUE(spinUntil([] { return !DatabaseManager::shared().mainPanels().isEmpty(); }, 10000));
    model.addFolderLink(folder.path(), DatabaseManager::shared().mainPanels().first().id, name);
    LinkButton* tile = nullptr;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (auto* found : launcher()->findChildren<LinkButton*>())
                if (found->isVisible() && found->link().path == folder.path()) tile = found;
            return tile != nullptr;
        },
        10000))
        << "the link's tile is not shown";
    ASSERT_TRUE(spinUntil([&] { return tile->height() > 0 && !tile->shownNameLines().isEmpty(); }, 5000))
        << "the tile shows no name";
    test::settleFor(300);
    test::saveDesktopScreenshots("launcher-long-link-name-" + scaleName(), {launcher()});
    const QStringList lines = tile->shownNameLines();
    EXPECT_LE(lines.size(), LinkTextContent::kMostNameLines) << lines.join("|").toStdString();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    const QFontMetricsF metrics(LinkTextContent::nameFont(LauncherTheme::fromDefaults()));
    EXPECT_LE(tile->height(),
              std::max(tile->iconEdge(), LinkTextContent::kMostNameLines * metrics.lineSpacing()) +
                  2 * tile->padding() + 8)
        << "the tile is " << tile->height() << " points tall";
    // The pointer rests on it (from beside it, so that xdotool has a move to wait for).
    const QPoint at = test::onScreen(tile, tile->rect());
    test::xdotool({"mousemove", "--sync", QString::number(at.x() + 9), QString::number(at.y() + 9)});
    test::xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    EXPECT_TRUE(spinUntil(
        [&] { return QToolTip::isVisible() && QToolTip::text() == LinkTextContent::nameText(tile->link()); },
        5000))
        << "tooltip: " << QToolTip::text().left(80).toStdString();
    QToolTip::hideText();
    model.removeLink(tile->link().path);
}

} // namespace
