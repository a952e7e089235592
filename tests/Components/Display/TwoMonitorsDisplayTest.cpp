// On a desktop of two monitors a message appears where the user is: a toast on the monitor of
// the pointer (or of the window it speaks about), centred there; an alert on its parent's
// monitor, or the pointer's when it has none.
#include "Components/LoadingAlert.h"
#include "Components/OkAlert.h"
#include "Components/Toast.h"
#include "Platform/X11/X11WindowSystem.h"
#include "support/Display.h"
#include "support/Monitors.h"
#include "support/Wait.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QWindow>

namespace vl {
namespace {

using test::waitUntil;

class TwoMonitorsDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        VL_REQUIRE_TWO_MONITORS();
        system = x11::X11WindowSystem::open();
        ASSERT_NE(system, nullptr);
        WindowSystem::setShared(system);
        for (QScreen* screen : QGuiApplication::screens())
            (screen == QGuiApplication::primaryScreen() ? first : second) = screen;
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
    }
    void TearDown() override {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(window)) delete window;
        if (ToastWin::shared().panel()) ToastWin::shared().panel()->hide();
        WindowSystem::setShared(nullptr);
    }

    // Through xdotool, as a person's hand: the pointer at the middle of the screen.
    static void pointerTo(const QScreen& screen) {
        const QRect pixels(screen.geometry().topLeft(), screen.geometry().size() * screen.devicePixelRatio());
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(pixels.center().x()),
                           QString::number(pixels.center().y())});
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::screenAt(QCursor::pos()) == &screen; }));
    }

    static QMessageBox* openAlert() {
        QMessageBox* found = nullptr;
        waitUntil([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) found = box;
            return found != nullptr;
        });
        return found;
    }

    // Where the window shows once the window manager has placed it.
    static QRect settledFrame(QWidget& window) {
        QRect last;
        waitUntil([&] {
            QGuiApplication::sync();
            const QRect now = window.frameGeometry();
            const bool same = now == last && window.windowHandle() && window.windowHandle()->isExposed();
            last = now;
            return same;
        });
        return last;
    }

    // Where the X server shows the settled window, frame included, lies whole in the monitor's
    // work area (both in pixels). Qt's own frame of a window shown on the second monitor at 2x
    // can stay mapped by the first monitor's scale for a while, though the window is in place.
    ::testing::AssertionResult shownInside(const QScreen& screen, QWidget& window) const {
        settledFrame(window);
        const auto info = system->window(WindowNumber(window.winId()));
        if (!info) return ::testing::AssertionFailure() << "the window is not known to the window system";
        const QRect monitor = screen.geometry();
        const QRect area = screen.availableGeometry();
        const qreal scale = screen.devicePixelRatio();
        const QRect pixels(monitor.topLeft() + (area.topLeft() - monitor.topLeft()) * scale,
                           area.size() * scale);
        const QRect shown = info->bounds.toAlignedRect();
        if (pixels.contains(shown)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "shown at " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
               << shown.height() << ", not inside " << screen.name().toStdString() << "'s work area "
               << pixels.x() << "," << pixels.y() << " " << pixels.width() << "x" << pixels.height();
    }

    std::shared_ptr<x11::X11WindowSystem> system;
    QScreen* first = nullptr;
    QScreen* second = nullptr;
};

TEST_F(TwoMonitorsDisplay, ToastShowsCentredOnThePointersMonitorOrTheWindowsItIsAbout) {
    for (QScreen* pointerOn : {second, first}) {
        SCOPED_TRACE(pointerOn->name().toStdString());
        pointerTo(*pointerOn);
        // A long message after a short one: the panel grows, and stays centred.
        Toast::show(std::nullopt, QStringLiteral("Saved"), {}, 5.0);
        Toast::show(std::nullopt,
                    QStringLiteral("This window is not near the left, right or bottom edge of its screen."),
                    {}, 5.0);
        QWidget* panel = ToastWin::shared().panel();
        ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
        const QRect placed = settledFrame(*panel);
        const QRect area = pointerOn->availableGeometry();
        EXPECT_TRUE(area.contains(placed)) << "toast at " << placed.x() << "," << placed.y();
        EXPECT_NEAR(placed.center().x(), area.center().x(), 1);
    }
    // About a window on the other monitor than the pointer's: the window's.
    const QRect secondPixels(second->geometry().topLeft(),
                             second->geometry().size() * second->devicePixelRatio());
    Toast::show(std::nullopt, QStringLiteral("Slid"), {}, 5.0,
                QRectF(secondPixels.adjusted(100, 100, -900, -500)));
    EXPECT_TRUE(second->availableGeometry().contains(settledFrame(*ToastWin::shared().panel())));
}

TEST_F(TwoMonitorsDisplay, AlertShowsOnItsParentsMonitorElseThePointers) {
    // A window of ours on the second monitor, the pointer on the first: the alert is a sheet on it.
    pointerTo(*first);
    QWidget window;
    window.resize(600, 400);
    window.move(second->availableGeometry().center() - QPoint(300, 200));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
    OkAlert::show(QStringLiteral("Notice"), QStringLiteral("On the window's monitor."));
    QMessageBox* sheet = openAlert();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(shownInside(*second, *sheet));
    delete sheet;
    // The loading alert too.
    LoadingAlert::shared().show(QStringLiteral("Adding…"));
    ASSERT_TRUE(waitUntil([] { return LoadingAlert::shared().loadingAlert() != nullptr; }));
    EXPECT_TRUE(shownInside(*second, *LoadingAlert::shared().loadingAlert()));
    bool gone = false;
    LoadingAlert::shared().hide([&] { gone = true; });
    ASSERT_TRUE(waitUntil([&] { return gone; }));
    window.hide();

    // No window of ours: on the pointer's monitor.
    pointerTo(*second);
    OkAlert::show(QStringLiteral("Notice"), QStringLiteral("On the pointer's monitor."));
    QMessageBox* alert = openAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(shownInside(*second, *alert));
}

} // namespace
} // namespace vl
