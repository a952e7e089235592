// The checks after every step of the driver, on windows, stacking orders and logs made up here.
#include "Model/Invariants.h"

#include <gtest/gtest.h>

using namespace vl::driver;

TEST(DriverInvariants, ARaisedWindowBeneathTheWindowThatRaisedItIsAFault) {
    const OurWindow launcher{1, 0, QRect(0, 0, 500, 400)};
    const OurWindow sheet{2, 1, QRect(50, 50, 300, 200)};
    const OurWindow alert{3, 2, QRect(60, 60, 200, 100)};
    struct Case {
        std::vector<uint32_t> stacking; // bottom to top
        int faults;
    };
    for (const Case& c : {
             Case{{9, 1, 2, 3}, 0}, Case{{1, 9, 2, 8, 3}, 0},
             Case{{2, 1, 3}, 1}, // the sheet beneath the launcher
             Case{{3, 1, 2}, 1}, // the alert beneath the sheet
             Case{{3, 2, 1}, 2}, // both
             Case{{1, 3}, 0},    // the sheet unlisted: its alert is not judged against it
             Case{{}, 0},        // no window manager list yet
         }) {
        EXPECT_EQ(transientsBeneathTheirWindows({launcher, sheet, alert}, c.stacking).size(),
                  size_t(c.faults))
            << testing::PrintToString(c.stacking);
    }
}

TEST(DriverInvariants, EveryWindowLiesWhollyOnOneScreenUnlessTheUserMovedIt) {
    const std::vector<QRect> two = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        QRect rect;
        bool movedByUser;
        bool fault;
        bool takesInput = true;
    };
    for (const Case& c : {
             Case{QRect(0, 0, 1920, 1080), false, false},
             Case{QRect(1900, 10, 40, 40), false, true}, // across the seam between the two
             Case{QRect(2000, 1000, 100, 24), false, false}, Case{QRect(-1, 10, 100, 100), false, true},
             Case{QRect(100, 1050, 100, 40), false, true},
             Case{QRect(3100, 990, 100, 40), false, true}, // below the smaller screen
             Case{QRect(100, 1050, 100, 40), true, false}, // dragged partly off: still in reach
             Case{QRect(418, 1090, 522, 331), true, true}, // dragged wholly off
             Case{QRect(-20000, -20000, 1920, 1080), false, false, false}, // a parked overlay
             Case{QRect(-100, 0, 1920, 1080), false, true, false},         // an overlay half in sight
         })
        EXPECT_EQ(windowsOffScreen({{7, 0, c.rect, false, c.takesInput, c.movedByUser}}, two).size(),
                  size_t(c.fault ? 1 : 0))
            << c.rect.x() << "," << c.rect.y();
}

TEST(DriverInvariants, QtWarningsAreFoundAmongTheAppsOwnLines) {
    const QString log =
        "Vantaloop 1.2.0 started\n"
        "QWidget::setMinimumSize: (/QDialog) Negative sizes (-1,-1) are not possible\n"
        "Launcher: 12 links loaded\n"
        "qt.qpa.xcb: QXcbConnection: XCB error: 3 (BadWindow)\n"
        "QObject::connect: No such signal QAction::foo()\n"
        "Could not open the link Qt::Foo\n"
        "QPainter::begin: Paint device returned engine == 0, type: 2\n"
        "QMetaObject::invokeMethod: No such method vl::SearchInputView::_q_handleWindowActivate()\n";
    EXPECT_EQ(qtWarnings(log),
              QStringList({
                  "QWidget::setMinimumSize: (/QDialog) Negative sizes (-1,-1) are not possible",
                  "qt.qpa.xcb: QXcbConnection: XCB error: 3 (BadWindow)",
                  "QObject::connect: No such signal QAction::foo()",
                  "QPainter::begin: Paint device returned engine == 0, type: 2",
              }));
    EXPECT_TRUE(qtWarnings("Vantaloop 1.2.0 started\nStopped\n").isEmpty());
}

TEST(DriverInvariants, ResidentSizeIsReadFromTheProcessStatus) {
    EXPECT_EQ(residentKilobytes("Name:\tvantaloop\nVmPeak:\t  900000 kB\nVmRSS:\t   81234 kB\nThreads:\t9\n"),
              81234);
    EXPECT_EQ(residentKilobytes("Name:\tzombie\nState:\tZ (zombie)\n"), 0);
}

// What the app had stored once it settled after the last step must be in the database as it was
// after Quit: a lost write, a row rewritten on the way out or a table dropped is a fault.
TEST(DriverInvariants, QuitKeepsEveryStoredRowAsItWas) {
    const StoredRows settled = {
        {"links", {"1|Files|/home", "2|Web|https://a.example", "3|Web|https://a.example"}}, {"spaces", {}}};
    struct Case {
        const char* what;
        StoredRows after;
        int faults;
    };
    for (const Case& c : {
             Case{"kept", settled, 0},
             Case{"in another order",
                  {{"links", {"3|Web|https://a.example", "1|Files|/home", "2|Web|https://a.example"}},
                   {"spaces", {}}},
                  0},
             Case{"a table the app adds later is not judged",
                  {{"links", settled.at("links")}, {"spaces", {}}, {"new", {"x"}}},
                  0},
             Case{"a row lost", {{"links", {"1|Files|/home", "2|Web|https://a.example"}}, {"spaces", {}}}, 1},
             Case{"a row changed",
                  {{"links", {"1|Files|/tmp", "2|Web|https://a.example", "3|Web|https://a.example"}},
                   {"spaces", {}}},
                  2},
             Case{"a row added at quit", {{"links", settled.at("links")}, {"spaces", {"1|Desk"}}}, 1},
             Case{"a table gone", {{"links", settled.at("links")}}, 1},
         })
        EXPECT_EQ(storeChanges(settled, c.after).size(), size_t(c.faults)) << c.what;
}
