// Our own windows in the switcher's list: titled windows and the frameless built-in browser
// windows the browser registry knows; the launcher-like borderless windows are left out.
#include "Switcher/SwitcherWindowUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

using namespace vl;

TEST(SwitcherWindowUtil, OwnTitledAndBrowserWindowsAreListedOtherBorderlessOnesAreNot) {
    QWidget settings;
    settings.setWindowTitle("Settings");
    settings.show();
    QWidget browser(nullptr, Qt::Window | Qt::FramelessWindowHint);
    browser.setWindowTitle("Example page");
    browser.show();
    QWidget overlay(nullptr, Qt::Window | Qt::FramelessWindowHint);
    overlay.setWindowTitle("Overlay");
    overlay.show();
    QCoreApplication::processEvents();
    const auto browserNumber = WindowNumber(browser.winId());

    const auto titles = [] {
        std::vector<SwitcherWindowInfo> list;
        SwitcherWindowUtil::appendOwnWindows(list);
        QStringList names;
        for (const auto& entry : list)
            names << entry.name;
        return names;
    };
    SwitcherWindowUtil::setBrowserWindowTest({});
    EXPECT_TRUE(titles().contains("Settings"));
    EXPECT_FALSE(titles().contains("Example page")) << "frameless and unknown to the registry";

    SwitcherWindowUtil::setBrowserWindowTest([browserNumber](WindowNumber n) { return n == browserNumber; });
    const QStringList listed = titles();
    SwitcherWindowUtil::setBrowserWindowTest({});
    EXPECT_TRUE(listed.contains("Settings"));
    EXPECT_TRUE(listed.contains("Example page"));
    EXPECT_FALSE(listed.contains("Overlay"));
}

// An application's icon comes from its entry; one not found yet is asked for again at the
// next opening instead of staying generic for the rest of the run.
TEST(SwitcherWindowUtil, AnIconNotFoundIsLookedUpAgainAndOneFoundIsKept) {
    int asked = 0;
    bool installed = false;
    SwitcherWindowUtil::setAppIconLookup([&](const QString& id, int size) {
        ++asked;
        if (!installed || id != "org.example.Term") return QImage();
        QImage icon(size, size, QImage::Format_ARGB32);
        icon.fill(Qt::green);
        return icon;
    });
    WindowData window;
    window.app = "Term";
    window.bundleIdentifier = "org.example.Term";

    EXPECT_TRUE(SwitcherWindowUtil::iconFor(window).isNull());
    installed = true;
    const QImage found = SwitcherWindowUtil::iconFor(window);
    ASSERT_FALSE(found.isNull());
    EXPECT_EQ(found.pixelColor(4, 4), QColor(Qt::green));
    EXPECT_EQ(SwitcherWindowUtil::iconFor(window), found);
    EXPECT_EQ(asked, 2) << "a found icon is cached";
    SwitcherWindowUtil::setAppIconLookup({});
}
