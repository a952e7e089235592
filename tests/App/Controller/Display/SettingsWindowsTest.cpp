// Every settings window and dialog opened as the tray opens them, in this process with the
// app's own runtime on the shared test desktop: each opens showing all its controls (or
// scrolls to them), follows a theme change while open, and comes back when minimised or
// left on another workspace. ctest runs these at 1.0x and again at 1.6x (QT_SCALE_FACTOR);
// the pictures go to build/screenshots/settings-window-<name>-<scale>-<theme>.png.
#include "App/Controller/AppRuntime.h"
#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "DesktopRuntime.h"
#include "Focus/FocusSettingWin.h"
#include "Gestures/SwiftSettingWin.h"
#include "Launcher/Appearance/LauncherSettingWin.h"
#include "Magnet/MagnetSettingWin.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/XConnection.h"
#include "Services/AppSettings.h"
#include "Settings/AppSettingWin.h"
#include "Slide/SlideSettingWin.h"
#include "Space/SnapshotDialog.h"
#include "Space/SpaceManager.h"
#include "Space/SpaceSettingView.h"
#include "Space/SpaceSettingWin.h"
#include "Switcher/SwitcherSettingWin.h"
#include "Updater/UpdateDialogWin.h"
#include "Updater/UpdateManager.h"
#include "support/Display.h"
#include "support/Monitors.h"
#include "support/RunningApp.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWindow>

#include <cmath>
#include <cstdint>
#include <map>

using namespace vl;
using A = StatusMenuAction;

namespace {

using test::spinUntil;

constexpr std::uint32_t iconicState = 3;

QString scaleName() {
    const qreal scale = qApp->devicePixelRatio();
    return QString::number(scale, 'f', 1) + "x";
}

struct Opened {
    QString name;
    A row;
};

// The window the row's holder shows.
QWidget* holderWindow(A row) {
    switch (row) {
    case A::ShowLauncherSettings:
        return LauncherSettingWin::shared().window();
    case A::ShowSwiftSettings:
        return SwiftSettingWin::shared().window();
    case A::ShowMagnetSettings:
        return MagnetSettingWin::shared().window();
    case A::ShowSpaceSettings:
        return SpaceSettingWin::shared().window();
    case A::ShowFocusSettings:
        return FocusSettingWin::shared().window();
    case A::ShowSlideSettings:
        return SlideSettingWin::shared().window();
    case A::ShowSwitcherSettings:
        return SwitcherSettingWin::shared().window();
    case A::ShowAppSettings:
    case A::ShowAboutPage:
        return AppSettingWin::shared().window();
    case A::CheckUpdate:
        return UpdateDialogWin::shared().window();
    default:
        return nullptr;
    }
}

// The app's runtime for the whole suite, on the real desktop; onboarding done, no update check.
class SettingsWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SettingsStore::shared().setValue(AppSettings::themeKey, "light");
        runtime_ = test::startDesktopRuntime();
    }
    static void TearDownTestSuite() { test::stopDesktopRuntime(runtime_); }
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        ASSERT_NE(runtime_, nullptr);
        x_ = x11::XConnection::open();
        ASSERT_NE(x_, nullptr);
    }

    static bool clickRow(A action) { return test::triggerTrayRow(*runtime_, action); }

    static void setTheme(const QString& theme) {
        SettingsStore::shared().setValue(AppSettings::themeKey, theme);
        NotificationCenter::shared().post("AppThemeChanged");
        QCoreApplication::processEvents();
    }

    // The visible window of the row's holder, once laid out and drawn.
    QWidget* opened(A row) {
        spinUntil([row] { return holderWindow(row) && holderWindow(row)->isVisible(); }, 10000);
        QWidget* window = holderWindow(row);
        if (window) {
            EXPECT_TRUE(settled(window)) << window->windowTitle().toStdString() << " never settled";
        }
        return window;
    }

    // Waits until the window shows as it will stay: mapped and exposed, framed by the window
    // manager, the server's geometry the one the app asked for, and nothing queued that would
    // still lay it out, resize it or recolour its texts (two looks in a row alike, with all
    // queued events delivered before each).
    bool settled(QWidget* window) {
        QPointer<QWidget> watched(window);
        QString last;
        return spinUntil(
            [&] {
                if (!watched) return false;
                QCoreApplication::sendPostedEvents();
                const QString now = lookOf(watched);
                const bool same = now == last;
                last = now;
                // A size below the window's minimum is one the server has not caught up with.
                const QSize size = watched->size();
                return same && size == size.expandedTo(watched->minimumSize()) && shownByServer(watched);
            },
            10000);
    }
    // The theme changed while the window is open: its texts take their new colours.
    void settleTheme(const QString& theme, QWidget* window) {
        setTheme(theme);
        EXPECT_TRUE(settled(window)) << theme.toStdString();
    }
    // Closed, hidden and unmapped (or already gone).
    void closeAndWait(QWidget* window) {
        QPointer<QWidget> watched(window);
        window->close();
        EXPECT_TRUE(
            spinUntil([&] { return !watched || (!watched->isVisible() && !isViewable(watched)); }, 10000));
    }

    // Where the window and each of its visible widgets are, and the colour of each text.
    static QString lookOf(const QWidget* window) {
        QString look;
        QDebug out(&look);
        out << window->geometry() << window->frameGeometry();
        for (const QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible()) out << w->geometry() << w->palette().color(w->foregroundRole()).rgba();
        return look;
    }

    bool shownByServer(QWidget* window) const {
        if (!window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed() ||
            !isViewable(window))
            return false;
        const auto id = xcb_window_t(window->winId());
        // Framed: the window manager has told the frame's size, and the app has read it.
        x11::XcbPtr<xcb_get_property_reply_t> extents(xcb_get_property_reply(
            x_->get(),
            xcb_get_property(x_->get(), 0, id, x_->atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
            nullptr));
        if (!extents || xcb_get_property_value_length(extents.get()) != 16 ||
            window->frameGeometry() == window->geometry())
            return false;
        // Placed and sized where the app put it (device pixels on the server).
        x11::XcbPtr<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(x_->get(), xcb_get_geometry(x_->get(), id), nullptr));
        x11::XcbPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            x_->get(), xcb_translate_coordinates(x_->get(), id, x_->root(), 0, 0), nullptr));
        if (!geometry || !origin) return false;
        const qreal ratio = window->devicePixelRatio();
        const QRect asked = window->geometry();
        const auto near = [](double a, double b) { return std::abs(a - b) <= 2; };
        return near(geometry->width, asked.width() * ratio) &&
               near(geometry->height, asked.height() * ratio) && near(origin->dst_x, asked.x() * ratio) &&
               near(origin->dst_y, asked.y() * ratio);
    }

    // The window manager has iconified it (WM_STATE says IconicState).
    bool isIconic(QWidget* window) const {
        const xcb_atom_t wmState = x_->atom("WM_STATE");
        x11::XcbPtr<xcb_get_property_reply_t> state(xcb_get_property_reply(
            x_->get(), xcb_get_property(x_->get(), 0, xcb_window_t(window->winId()), wmState, wmState, 0, 2),
            nullptr));
        return state && xcb_get_property_value_length(state.get()) >= 4 &&
               *static_cast<const std::uint32_t*>(xcb_get_property_value(state.get())) == iconicState;
    }

    // Where the window lies on the server, in its pixels (inside the window manager's frame).
    QRect rectOnServer(QWidget* window) const {
        const auto id = xcb_window_t(window->winId());
        x11::XcbPtr<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(x_->get(), xcb_get_geometry(x_->get(), id), nullptr));
        x11::XcbPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            x_->get(), xcb_translate_coordinates(x_->get(), id, x_->root(), 0, 0), nullptr));
        if (!geometry || !origin) return {};
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }

    bool isViewable(QWidget* window) const {
        x11::XcbPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            x_->get(), xcb_get_window_attributes(x_->get(), xcb_window_t(window->winId())), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    static AppRuntime* runtime_;
    std::unique_ptr<x11::XConnection> x_;
};
AppRuntime* SettingsWindows::runtime_ = nullptr;

bool isControl(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           w->focusPolicy() != Qt::NoFocus;
}

QString describe(const QWidget* w) {
    QString text = w->metaObject()->className();
    if (auto* label = qobject_cast<const QLabel*>(w)) text += " \"" + label->text().left(40) + '"';
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) text += " \"" + button->text().left(40) + '"';
    if (!w->objectName().isEmpty()) text += " #" + w->objectName();
    return text;
}

// What of the control the user can bring into view, in window coordinates: each parent clips
// it, except a scroll area, whose whole content can be scrolled into its viewport. Empty when
// some part of the control can never be seen.
bool reachable(const QWidget* control, const QRect& windowArea, QString& why) {
    QRect rect = control->rect();
    const QWidget* w = control;
    while (!w->isWindow()) {
        const QWidget* parent = w->parentWidget();
        rect.translate(w->pos());
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent ? parent->parentWidget() : nullptr);
            area && parent == area->viewport()) {
            // Inside scrolled content: reachable when the scroll bars can bring it to the viewport.
            const QSize viewport = parent->size();
            const QSize extra(area->horizontalScrollBar()->maximum(), area->verticalScrollBar()->maximum());
            const QRect content(
                QPoint(-area->horizontalScrollBar()->value(), -area->verticalScrollBar()->value()),
                viewport + extra);
            if (!content.adjusted(-1, -1, 1, 1).contains(rect)) {
                why = "beyond what its scroll area can scroll to";
                return false;
            }
            rect = parent->rect();
        } else if (!parent->rect().adjusted(-1, -1, 1, 1).contains(rect)) {
            why = QString("cut by its parent %1").arg(describe(parent));
            return false;
        }
        w = parent;
    }
    if (!windowArea.adjusted(-1, -1, 1, 1).contains(rect)) {
        why = "outside the window's visible area";
        return false;
    }
    return true;
}

// What keeps the window from showing everything: a control that cannot be seen or scrolled to,
// one squeezed below the size it needs, two texts drawn over each other, a frame beyond the
// work area. Empty when all is shown.
QStringList shownProblems(QWidget* window) {
    QStringList problems;
    QScreen* screen = window->screen();
    const QRect onScreen(window->mapFromGlobal(screen->geometry().topLeft()), screen->geometry().size());
    const QRect windowArea = window->rect() & onScreen;
    // The frame too lies in the work area: the title bar can be grabbed.
    const QRect frame = window->frameGeometry();
    if (!screen->availableGeometry().adjusted(-1, -1, 1, 1).contains(frame))
        problems << QString("frame %1,%2 %3x%4")
                        .arg(frame.x())
                        .arg(frame.y())
                        .arg(frame.width())
                        .arg(frame.height());
    std::vector<QWidget*> texts;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || !isControl(w)) continue;
        // Parts of a composite control (a combo box's inner view, a spin box's line edit) go with it.
        if (w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget())) continue;
        if (QString why; !reachable(w, windowArea, why)) problems << describe(w) + " " + why;
        const QSize needed = w->minimumSizeHint();
        if (needed.isValid() && !qobject_cast<QLabel*>(w) &&
            (w->width() < needed.width() - 1 || w->height() < needed.height() - 1))
            problems << QString("%1 squeezed to %2x%3 of %4x%5")
                            .arg(describe(w))
                            .arg(w->width())
                            .arg(w->height())
                            .arg(needed.width())
                            .arg(needed.height());
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) texts.push_back(w);
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const QRect a(texts[i]->mapTo(window, QPoint(0, 0)), texts[i]->size());
            const QRect b(texts[j]->mapTo(window, QPoint(0, 0)), texts[j]->size());
            const QRect both = a & b;
            if (both.width() > 2 && both.height() > 2)
                problems << describe(texts[i]) + " draws over " + describe(texts[j]);
        }
    return problems;
}

// Every visible control lies where it can be seen, at least at the size it needs, and no two
// texts draw over each other: waits for that (a resize the window manager has not carried out
// yet), then tells what is still wrong.
void expectEverythingShown(QWidget* window, const QString& name) {
    ASSERT_NE(window, nullptr) << name.toStdString();
    QStringList problems;
    spinUntil(
        [&] {
            problems = shownProblems(window);
            return problems.isEmpty();
        },
        5000);
    EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ":\n" << problems.join("\n").toStdString();
}

double luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Each text's colour, laid over the background the window draws behind it, stands out from it
// (faint secondary texts included, which are a matter of design rather than of the theme).
void expectTextsReadable(QWidget* window, const QString& name) {
    const QImage picture = window->grab().toImage();
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        // The picture is in device pixels.
        const qreal ratio = picture.devicePixelRatio();
        const QRect area =
            QRect(label->mapTo(window, QPoint(0, 0)) * ratio, label->size() * ratio) & picture.rect();
        if (area.isEmpty()) continue;
        // The background is the colour most of the label's pixels have.
        std::map<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2)
                ++counts[picture.pixel(x, y)];
        const QColor background =
            QColor::fromRgb(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                return a.second < b.second;
                            })->first);
        const QColor text = label->palette().color(label->foregroundRole());
        const double alpha = text.alphaF();
        const QColor shown =
            QColor::fromRgbF(float(text.redF() * alpha + background.redF() * (1 - alpha)),
                             float(text.greenF() * alpha + background.greenF() * (1 - alpha)),
                             float(text.blueF() * alpha + background.blueF() * (1 - alpha)));
        // A text left in the other theme's colour reads at about 1.1:1 to 1.5:1; a warning
        // reads as body text does.
        const double needed = label->objectName() == "unavailable" ? 4.5 : 2.0;
        EXPECT_GE(contrast(shown, background), needed)
            << name.toStdString() << ": " << describe(label).toStdString() << " in "
            << text.name(QColor::HexArgb).toStdString() << " on " << background.name().toStdString();
    }
}

void save(QWidget* window, const QString& name, const QString& theme) {
    EXPECT_TRUE(window->grab().save(test::screenshotDir() + "/settings-window-" + name + "-" + scaleName() +
                                    "-" + theme + ".png"))
        << name.toStdString();
}

} // namespace

// Each window opens at the size its page asks for within the work area, shows (or scrolls to)
// every control, and after a switch of the theme while it is open every text still reads.
TEST_F(SettingsWindows, EachOpensShowingItsControlsAndFollowsTheTheme) {
    const std::vector<Opened> windows{
        {"launcher", A::ShowLauncherSettings}, {"gestures-mouse", A::ShowSwiftSettings},
        {"magnet", A::ShowMagnetSettings},     {"space", A::ShowSpaceSettings},
        {"focus", A::ShowFocusSettings},       {"slide", A::ShowSlideSettings},
        {"switcher", A::ShowSwitcherSettings}, {"app-settings", A::ShowAppSettings},
        {"about", A::ShowAboutPage},           {"update", A::CheckUpdate},
    };
    for (const QString theme : {"light", "dark"}) {
        setTheme(theme);
        for (const Opened& entry : windows) {
            // A build without an update site (as the tests' build is) leaves the row out: the
            // dialog is opened as the row opens it on a build with one, and tells that this
            // build cannot check.
            if (!clickRow(entry.row)) {
                ASSERT_EQ(entry.row, A::CheckUpdate) << entry.name.toStdString();
                UpdateDialogWin::shared().show();
                UpdateManager::shared().checkForUpdates(false);
            }
            QWidget* window = opened(entry.row);
            ASSERT_NE(window, nullptr) << entry.name.toStdString();
            expectEverythingShown(window, entry.name + " " + theme);
            save(window, entry.name, theme);
            // The other theme while it is open.
            settleTheme(theme == "light" ? "dark" : "light", window);
            expectTextsReadable(window, entry.name + " switched from " + theme);
            settleTheme(theme, window);
            expectTextsReadable(window, entry.name + " switched back to " + theme);
            closeAndWait(window);
        }
    }
}

// The keyboard tab of the gesture window is taller than the mouse tab: after the switch the
// window shows it too, and the New Snapshot dialog and Space rows added with "+" fit.
TEST_F(SettingsWindows, WindowsFollowWhatTheirPagesGrowTo) {
    for (const QString theme : {"light", "dark"}) {
        setTheme(theme);
        ASSERT_TRUE(clickRow(A::ShowSwiftSettings));
        QWidget* gestures = opened(A::ShowSwiftSettings);
        ASSERT_NE(gestures, nullptr);
        for (QAbstractButton* tab : gestures->findChildren<QAbstractButton*>())
            if (tab->text() == localized("swift.keyboard.title")) tab->click();
        EXPECT_TRUE(settled(gestures));
        expectEverythingShown(gestures, "gestures keyboard " + theme);
        save(gestures, "gestures-keyboard", theme);
        closeAndWait(gestures);

        // A window to list in the new snapshot.
        QProcess xterm;
        xterm.start("xterm", {"-title", "snapshot row", "-e", "sleep 60"});
        // Waits (by the window manager's events) until its window is mapped.
        const bool haveXterm =
            xterm.waitForStarted(5000) && QProcess::execute("xdotool", {"search", "--sync", "--onlyvisible",
                                                                        "--name", "snapshot row"}) == 0;
        ASSERT_TRUE(clickRow(A::ShowSpaceSettings));
        QWidget* space = opened(A::ShowSpaceSettings);
        ASSERT_NE(space, nullptr);
        auto* page = space->findChild<SpaceSettingView*>();
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < 3; ++i) {
            SnapshotDialog* dialog = page->addSnapshot();
            ASSERT_TRUE(spinUntil([&] { return dialog->findChild<QLineEdit*>() != nullptr; }, 10000));
            // Its row offers "Files…" and "Folder…" for the window.
            if (haveXterm) {
                EXPECT_TRUE(
                    spinUntil([&] { return dialog->findChildren<QToolButton*>().size() >= 2; }, 10000));
            }
            EXPECT_TRUE(settled(dialog));
            if (i == 0) {
                expectEverythingShown(dialog, "new snapshot " + theme);
                save(dialog, "new-snapshot", theme);
            }
            dialog->findChild<QLineEdit*>()->setText(QString("Snapshot %1 with a long name").arg(i + 1));
            QPushButton* confirm = nullptr;
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == localized("quova.message.confirm")) confirm = button;
            ASSERT_NE(confirm, nullptr);
            QPointer<SnapshotDialog> closing(dialog);
            confirm->click();
            ASSERT_TRUE(spinUntil([&] { return page->snapshotRows() == i + 1 && !closing; }, 10000));
            EXPECT_TRUE(settled(space));
            expectEverythingShown(space, QString("space after %1 added %2").arg(i + 1).arg(theme));
        }
        save(space, "space-with-snapshots", theme);
        closeAndWait(space);
        for (const auto& snapshot : SpaceManager::shared().availableSpaces())
            SpaceManager::shared().deleteSpace(snapshot.id);
        if (haveXterm) {
            xterm.kill();
            xterm.waitForFinished(3000);
        }
    }
}

// A window minimised, or left on another workspace, comes back when its row is clicked again.
TEST_F(SettingsWindows, MinimisedOrElsewhereTheyComeBack) {
    for (const A row : {A::ShowAppSettings, A::ShowFocusSettings, A::ShowLauncherSettings}) {
        ASSERT_TRUE(clickRow(row));
        QWidget* window = opened(row);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(spinUntil([&] { return isViewable(window); }, 5000));

        window->showMinimized();
        ASSERT_TRUE(spinUntil([&] { return !isViewable(window) && window->isMinimized(); }, 5000))
            << window->windowTitle().toStdString();
        ASSERT_TRUE(clickRow(row));
        EXPECT_TRUE(spinUntil([&] { return isViewable(window) && !window->isMinimized(); }, 5000))
            << window->windowTitle().toStdString() << " stays minimised";

        // Left on workspace 1 while the user moved to workspace 2.
        QProcess::execute("xdotool", {"set_desktop", "1"});
        ASSERT_TRUE(spinUntil([&] { return !isViewable(window); }, 5000));
        window->showMinimized();
        ASSERT_TRUE(spinUntil([&] { return isIconic(window); }, 5000));
        ASSERT_TRUE(clickRow(row));
        EXPECT_TRUE(spinUntil([&] { return isViewable(window) && !window->isMinimized(); }, 5000))
            << window->windowTitle().toStdString() << " not brought to this workspace";
        QProcess::execute("xdotool", {"set_desktop", "0"});
        closeAndWait(window);
    }
}

// The screen is split under the open Settings window into a monitor narrower than its page (with
// xrandr, as display settings split it) and the pointer on it: the window goes onto that monitor
// whole, shrunk below its set size, and its page scrolls sideways to its right edge.
TEST_F(SettingsWindows, OnAMonitorNarrowerThanItsPageTheWindowFitsAndThePageScrollsSideways) {
    const auto found = test::monitors();
    if (found.size() != 1) GTEST_SKIP() << "splits a desktop of one monitor";
    test::MonitorsPutBack putBack;
    const QRect whole = found.front().frame;
    const QRect narrow(whole.topLeft(), QSize(600, whole.height()));
    xcb_warp_pointer(x_->get(), XCB_NONE, x_->root(), 0, 0, 0, 0, int16_t(narrow.center().x()),
                     int16_t(narrow.center().y()));
    xcb_flush(x_->get());
    ASSERT_TRUE(clickRow(A::ShowAppSettings));
    QWidget* window = opened(A::ShowAppSettings);
    ASSERT_NE(window, nullptr);

    test::setMonitor("VL-NARROW", narrow, found.front().output);
    test::setMonitor("VL-WIDE",
                     QRect(narrow.right() + 1, whole.top(), whole.width() - narrow.width(), whole.height()),
                     {});
    // Read from the server: on a scaled desktop split into monitors, the toolkit's own points are
    // offset per monitor. (At a scale that does not divide the monitor's width, the window
    // manager's one-pixel border may reach a pixel past its edge.)
    QRect shown;
    EXPECT_TRUE(spinUntil(
        [&] {
            shown = rectOnServer(window);
            return narrow.contains(shown);
        },
        10000))
        << qPrintable(QDebug::toString(shown));
    auto* area = window->findChild<QScrollArea*>("pageScrollArea");
    ASSERT_NE(area, nullptr);
    QScrollBar* sideways = area->horizontalScrollBar();
    ASSERT_TRUE(spinUntil([&] { return sideways->isVisible(); }, 5000))
        << "the page's right part cannot be reached";
    sideways->setValue(sideways->maximum());
    QCoreApplication::processEvents();
    const QWidget* page = area->widget();
    EXPECT_LE(page->mapTo(area->viewport(), QPoint(page->width(), 0)).x(), area->viewport()->width());
    save(window, "app-settings-narrow-monitor", "light");
    closeAndWait(window);
}

// A second launch while onboarding is minimised brings onboarding back: before it ends there
// is no tray icon to reach the app by.
TEST(SettingsWindowsApp, ASecondLaunchBringsMinimisedOnboardingBack) {
    VL_REQUIRE_DISPLAY();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    QSet<xcb_window_t> known;
    for (const auto& w : test::appWindows(*x, x->root()))
        known.insert(w.id);
    test::RunningApp app({{"appFirstRun", QJsonObject{{"type", "bool"}, {"value", true}}}});
    ASSERT_TRUE(app.start(false));
    std::optional<test::FoundWindow> onboarding;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const auto& w : test::appWindows(*x, x->root()))
                if (!known.contains(w.id) && w.rect.height() > 300) onboarding = w;
            return onboarding.has_value();
        },
        10000));
    const auto viewable = [&] {
        x11::XcbPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            x->get(), xcb_get_window_attributes(x->get(), onboarding->id), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    };
    for (const bool otherWorkspace : {false, true}) {
        if (otherWorkspace) QProcess::execute("xdotool", {"set_desktop", "1"});
        QProcess::execute("xdotool", {"windowminimize", QString::number(onboarding->id)});
        ASSERT_TRUE(spinUntil([&] { return !viewable(); }, 5000));
        ASSERT_TRUE(app.launchAgain().has_value());
        EXPECT_TRUE(spinUntil(viewable, 5000)) << (otherWorkspace ? "on another workspace" : "minimised");
    }
    QProcess::execute("xdotool", {"set_desktop", "0"});
}
