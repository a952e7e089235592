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
