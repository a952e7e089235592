// On the real desktop the toast and the tooltip float above the window the user works in
// without taking the focus from it.
#include "Components/AnimationWindow.h"
#include "Components/Toast.h"
#include "Components/Tooltip.h"
#include "support/Display.h"
#include "support/Wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QWindow>

namespace vl {
namespace {

using test::waitUntil;

bool isExposed(QWidget* window) {
    return window->windowHandle() && window->windowHandle()->isExposed();
}

TEST(FloatingWindowsDisplay, ToastAndTooltipNeverTakeTheFocus) {
    VL_REQUIRE_DISPLAY();
    QLineEdit editor;
    editor.resize(300, 40);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &editor; }));

    Toast::show(std::nullopt, "Copied", {}, 5.0);
    Tooltip::shared().present("Reload", TooltipEdge::bottom, QRectF(0, 0, 40, 20), QRectF(editor.geometry()),
                              11, 0);
    ASSERT_TRUE(waitUntil([] { return ToastWin::shared().panel()->isVisible(); }));
    QWidget* bubble = Tooltip::shared().tooltipWindow();
    ASSERT_NE(bubble, nullptr);
    // Once both are on screen, a round trip to the X server brings in any focus change showing them caused.
    ASSERT_TRUE(waitUntil([&] { return isExposed(ToastWin::shared().panel()) && isExposed(bubble); }));
    QGuiApplication::sync();
    EXPECT_EQ(QApplication::activeWindow(), &editor);
    EXPECT_TRUE(ToastWin::isOwnWindow(ToastWin::shared().panel()->winId()));
    EXPECT_TRUE(Tooltip::isOwnWindow(bubble->winId()));
    EXPECT_TRUE(bubble->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));

    ToastWin::shared().hide();
    Tooltip::shared().fadeOut(0);
    EXPECT_TRUE(waitUntil([] { return !ToastWin::shared().panel()->isVisible(); }));
}

TEST(FloatingWindowsDisplay, BorderlessKeyWindowBecomesTheActiveWindow) {
    VL_REQUIRE_DISPLAY();
    BorderlessKeyWindow window;
    window.resize(320, 200);
    bool shown = false;
    AnimationWindow::shared().show(
        &window, [&] { shown = true; }, false, 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
    AnimationWindow::shared().hide(&window, {}, false, 0);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace vl
