#include "Platform/Sim/SimDesktop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace vl;
using namespace vl::sim;

namespace {

SimWindow window(std::int32_t pid, const QRectF& frame) {
    SimWindow w;
    w.pid = pid;
    w.frame = frame;
    return w;
}

// A desktop with one screen and three windows of two applications; the second window is active.
struct Scene {
    SimDesktop desktop;
    WindowNumber a = 0, b = 0, c = 0;
    int reports = 0;
    Observation observation;

    Scene() {
        desktop.addScreen({0, 0, 1920, 1080}, {0, 0, 1920, 1050});
        desktop.addApp({100, QString("one.desktop"), QString("One"), "/bin/one"});
        desktop.addApp({200, QString("two.desktop"), QString("Two"), "/bin/two"});
        a = desktop.addWindow(window(100, {10, 10, 400, 300}));
        b = desktop.addWindow(window(100, {50, 50, 400, 300}));
        c = desktop.addWindow(window(200, {90, 90, 400, 300}));
        desktop.focus(b);
        observation = desktop.observeChanges([this] { ++reports; });
        drain();
        reports = 0;
    }
    // Lets queued reports arrive, as the event loop would.
    void drain() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    int reportsAfter(const std::function<void()>& action) {
        reports = 0;
        action();
        EXPECT_EQ(reports, 0) << "reports arrive later, from the event loop";
        drain();
        return reports;
    }
};

struct SimDesktopChanges : ::testing::Test, Scene {};

} // namespace

// As on X11: only a change of the client list, the stacking order or the active window is
// reported; frames and states of single windows are window properties nobody is told of.
TEST_F(SimDesktopChanges, ReportsOnlyWhatChangesARootProperty) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> action;
        int reports;
    };
    const Case cases[] = {
        {"a program moves a window",
         [](Scene& s) {
             s.desktop.setFrame(s.a, {300, 300, 400, 300});
         },
         0},
        {"the user drags a window",
         [](Scene& s) {
             s.desktop.moveByUser(s.c, {500, 100, 400, 300});
         },
         0},
        {"a window behind goes full screen", [](Scene& s) { s.desktop.setFullScreen(s.a, true); }, 0},
        {"a window behind is minimized", [](Scene& s) { s.desktop.setMinimized(s.a, true); }, 0},
        {"the active window is raised again", [](Scene& s) { s.desktop.raiseWindow(s.b); }, 0},
        {"the active window is minimized", [](Scene& s) { s.desktop.setMinimized(s.b, true); }, 1},
        {"another window is raised", [](Scene& s) { s.desktop.raiseWindow(s.c); }, 1},
        {"a window opens",
         [](Scene& s) {
             s.desktop.addWindow(window(200, {0, 0, 200, 200}));
         },
         1},
        {"a window closes", [](Scene& s) { s.desktop.removeWindow(s.a); }, 1},
    };
    for (const Case& test : cases) {
        Scene scene;
        const auto action = [&] { test.action(scene); };
        EXPECT_EQ(scene.reportsAfter(action), test.reports) << test.name;
    }
}

TEST_F(SimDesktopChanges, OneReportPerChangeOfTheRootState) {
    // Each raise changes the stacking and the active window: one report each.
    EXPECT_EQ(reportsAfter([&] {
                  desktop.raiseWindow(a);
                  desktop.raiseWindow(b);
              }),
              2);
    EXPECT_EQ(desktop.changeReports(), 2 + 4) << "four during set-up";
}

TEST_F(SimDesktopChanges, AUserDragIsReadBackButNotReported) {
    EXPECT_EQ(reportsAfter([&] { desktop.moveByUser(c, {700, 20, 400, 300}); }), 0);
    const auto info = desktop.window(c);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->bounds, QRectF(700, 20, 400, 300));
    EXPECT_TRUE(desktop.actionLog().filter("frame").isEmpty()) << "a user's move is not a request";
}
