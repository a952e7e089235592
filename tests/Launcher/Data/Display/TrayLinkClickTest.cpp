// A link's own tray icon on the real tray host, clicked with XTest as a hand clicks it: a click
// opens the link once, and so does a double click (the host's double click arrives as a click
// and then a double click).
#include "Input/Display/X11TestDesktop.h"
#include "Launcher/Data/MenuBarLinkManager.h"
#include "Platform/X11/XConnection.h"
#include "support/Display.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QSystemTrayIcon>

#include <functional>
#include <sstream>

namespace vl::test {
namespace {

// Counts the presses Qt made of the clicks: a double click's second press arrives as its own
// event type.
class PressCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Counted where the widget gets them (its window sees each of them first).
        if (watched->isWidgetType() && event->type() == QEvent::MouseButtonPress) ++presses;
        if (watched->isWidgetType() && event->type() == QEvent::MouseButtonDblClick) ++doubleClicks;
        return QObject::eventFilter(watched, event);
    }
    int presses = 0;
    int doubleClicks = 0;
};

// The icon's own X window (the tray host embeds it into its own).
xcb_window_t iconWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QSystemTrayIconSys")) return xcb_window_t(widget->winId());
    return XCB_NONE;
}

// The window a press at the pointer goes to: the deepest mapped window under it, as the server
// sees it now (until the host has mapped the icon and laid it out, that is the host's own).
xcb_window_t windowUnderPointer(x11::XConnection& x) {
    xcb_window_t window = x.root();
    for (;;) {
        x11::XcbPtr<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(x.get(), xcb_query_pointer(x.get(), window), nullptr));
        if (!pointer || pointer->child == XCB_NONE) return window;
        window = pointer->child;
    }
}

// Where the icon is and what a press at the pointer would reach, for a failure's message.
std::string describe(x11::XConnection& x, const QSystemTrayIcon& icon) {
    std::ostringstream text;
    const QRect geometry = icon.geometry();
    text << "icon at " << geometry.x() << "," << geometry.y() << " " << geometry.width() << "x"
         << geometry.height() << ", its window " << iconWindow() << ", the window under the pointer "
         << windowUnderPointer(x);
    return text.str();
}

// Puts the pointer on the icon's centre and waits until the server would give a press there to
// the icon's window: the host maps and places an icon it takes in (and moves it when others come
// or go) after the icon already reports a place.
bool aimAtIcon(Injector& hand, x11::XConnection& x, const QSystemTrayIcon& icon) {
    const xcb_window_t own = iconWindow();
    return pumpUntil(
        [&] {
            const QPoint at = toDesktopPixels(icon.geometry().center());
            hand.moveTo(at.x(), at.y());
            return own != XCB_NONE && windowUnderPointer(x) == own;
        },
        5000);
}

TEST(TrayLinkClicks, AClickAndADoubleClickOpenTheLinkOnceEach) {
    VL_REQUIRE_DISPLAY();
    ASSERT_TRUE(pumpUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000)) << "no tray host";
    MenuBarLinkManager manager;
    LinkData link;
    link.id = 7;
    link.path = QStringLiteral("https://a.test");
    link.linkType = LinkType::web;
    link.showInMenuBar = true;
    QStringList opened;
    manager.setLinkLookup([&](qint64 id) -> std::optional<LinkData> {
        if (id == link.id) return link;
        return std::nullopt;
    });
    manager.setOpener([&](const QString& path) { opened << path; });
    manager.updateMenuBarLinks({{link.path, link}});
    ASSERT_TRUE(pumpUntil([&] { return manager.statusItems().count(7) == 1; }));
    QSystemTrayIcon* icon = manager.statusItems().at(7);
    ASSERT_NE(icon, nullptr);
    // Until the host has taken it in, the icon reports the place it was made at, the top-left
    // corner (the test desktop's host sits at the top right).
    ASSERT_TRUE(pumpUntil([&] { return !icon->geometry().isEmpty() && icon->geometry().x() > 0; }, 5000))
        << "the icon was not embedded";

    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    PressCounter counter;
    qApp->installEventFilter(&counter);
    Injector hand;
    ASSERT_TRUE(aimAtIcon(hand, *x, *icon)) << "the pointer is not over the icon: " << describe(*x, *icon);
    // Each press is let go of once it has reached the icon. The window manager holds a press on
    // the tray host's window (its click-to-focus grab freezes the pointer) until it passes it
    // on; a release and a press made meanwhile wait in the server's queue, and with a loaded
    // window manager one of them can miss the icon (seen with openbox, about one run in thirty:
    // the icon got the second press and the third release, never the third press; without its
    // click-to-focus binding, never). A mouse's own clicks wait in the same queue.
    auto pressUntil = [&](const std::function<bool()>& arrived, const char* which) {
        hand.button(1, true);
        const bool reached = pumpUntil(arrived, 5000);
        hand.button(1, false);
        return ::testing::AssertionResult(reached)
               << which << " did not reach the icon: presses " << counter.presses << ", double clicks "
               << counter.doubleClicks << "; " << describe(*x, *icon);
    };

    // The icon opens from inside the press's own handling.
    ASSERT_TRUE(pressUntil([&] { return counter.presses == 1; }, "the click"));
    EXPECT_EQ(opened.size(), 1) << "one click";

    // Past the double-click time, so that the next two clicks make a double click of their own.
    pumpFor(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    ASSERT_TRUE(aimAtIcon(hand, *x, *icon))
        << "the pointer is no longer over the icon: " << describe(*x, *icon);
    ASSERT_TRUE(pressUntil([&] { return counter.presses == 2; }, "the double click's first press"));
    // The second press arrives as a double click, or as a press of its own when the two came
    // further apart than the double-click time.
    ASSERT_TRUE(pressUntil([&] { return counter.doubleClicks == 1 || counter.presses == 3; },
                           "the double click's second press"));
    // On a loaded machine the window manager can hold the first press past the double-click
    // time: two clicks, not a double click, and nothing to judge.
    if (counter.doubleClicks == 0) GTEST_SKIP() << "the two clicks did not make a double click";
    EXPECT_EQ(opened.size(), 2) << "a double click opens the link once";
    qApp->removeEventFilter(&counter);
}

} // namespace
} // namespace vl::test
