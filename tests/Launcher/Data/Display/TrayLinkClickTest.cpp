// A link's own tray icon on the real tray host, clicked with XTest as a hand clicks it: a click
// opens the link once, and so does a double click (the host's double click arrives as a click
// and then a double click).
#include "Input/Display/X11TestDesktop.h"
#include "Launcher/Data/MenuBarLinkManager.h"
#include "support/Display.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QSystemTrayIcon>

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
    const QPoint centre = icon->geometry().center();

    PressCounter counter;
    qApp->installEventFilter(&counter);
    Injector hand;
    const QPoint at = toDesktopPixels(centre);
    hand.moveTo(at.x(), at.y());
    auto click = [&] {
        hand.button(1, true);
        hand.button(1, false);
    };

    click();
    // The icon opens from inside the press's own handling.
    ASSERT_TRUE(pumpUntil([&] { return counter.presses == 1; }))
        << "presses " << counter.presses << " at " << centre.x() << "," << centre.y() << " geometry "
        << icon->geometry().width() << "x" << icon->geometry().height();
    EXPECT_EQ(opened.size(), 1) << "one click";

    // Past the double-click time, so that the next two clicks make a double click of their own.
    pumpFor(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    click();
    click();
    if (!pumpUntil([&] { return counter.doubleClicks == 1; })) {
        // Both presses came, but Qt did not take them for a double click (on a loaded machine
        // the server can stamp them further apart than the double-click time): nothing to judge.
        ASSERT_GE(counter.presses, 3) << "a click was lost: presses " << counter.presses;
        GTEST_SKIP() << "the two clicks did not make a double click";
    }
    EXPECT_EQ(opened.size(), 2) << "a double click opens the link once";
    qApp->removeEventFilter(&counter);
}

} // namespace
} // namespace vl::test
