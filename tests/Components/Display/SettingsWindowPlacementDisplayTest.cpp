// On the real desktop a settings window placed or sized by its holder right after it is shown,
// before the window manager has framed it, ends with its whole frame, title bar included, inside
// the work area.
#include "Components/SettingsWindowHolder.h"
#include "support/Display.h"
#include "support/Wait.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWindow>

namespace vl {
namespace {

using test::waitUntil;

// Framed: the window manager's frame is known and drawn around the shown window.
bool framed(QWidget* window) {
    return window->windowHandle() && window->windowHandle()->isExposed() &&
           window->frameGeometry() != window->geometry();
}

TEST(SettingsWindowPlacementDisplay, AWindowPlacedBeforeItIsFramedKeepsItsTitleBarOnTheScreen) {
    VL_REQUIRE_DISPLAY();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect work = screen->availableGeometry();
    struct Case {
        const char* name;
        std::function<void(QWidget*)> place;
    };
    const std::vector<Case> cases{
        // Beside another window, pushed against the top of the work area.
        {"frame moved to the top",
         [&](QWidget* w) { moveFrameTo(w, QPoint(work.left() + 100, work.top())); }},
        // Shown with its inside at the top of the work area; the holder keeps it inside.
        {"fitted to its page", [&](QWidget* w) { fitToPage(w, screen); }},
    };
    for (const Case& entry : cases) {
        QWidget window;
        window.setWindowTitle(entry.name);
        auto* page = new QLabel("A page of settings");
        page->setMinimumSize(300, 200);
        holdFixedSizePage(&window, page);
        window.setGeometry(QRect(work.topLeft() + QPoint(100, 0), window.size()));
        window.show();
        // At once, as the holders place a window they have just shown.
        entry.place(&window);
        ASSERT_TRUE(waitUntil([&] { return framed(&window); })) << entry.name;
        EXPECT_TRUE(waitUntil([&] { return work.contains(window.frameGeometry()); }, 3000))
            << entry.name << ": frame " << window.frameGeometry().y() << " above the work area's top "
            << work.top();
    }
}

} // namespace
} // namespace vl
