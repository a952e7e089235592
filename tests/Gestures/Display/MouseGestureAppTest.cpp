// The real executable on the shared test desktop: right-button clicks and strokes through XTest
// over a window of a probe client that records what reaches it.
#include "Input/Display/X11TestDesktop.h"
#include "support/Display.h"
#include "support/RunningApp.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <sqlite3.h>

using namespace vl;
using namespace vl::test;

namespace {

// A managed application window (class "VlProbe") that records the right-button events it gets.
class Probe {
public:
    Probe() : c_(xcb_connect(nullptr, nullptr)) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        root_ = screen->root;
        window_ = xcb_generate_id(c_);
        const std::uint32_t values[] = {screen->white_pixel,
                                        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                            XCB_EVENT_MASK_BUTTON_MOTION | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 200, 150, 400, 400, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const char wmClass[] = "vlprobe\0VlProbe";
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass, wmClass);
        const char title[] = "gesture probe";
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof title - 1, title);
        xcb_map_window(c_, window_);
        xcb_flush(c_);
        waitFor([this] { return mapped_; }, 3000);
    }
    ~Probe() { xcb_disconnect(c_); }

    QPoint centre() {
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
            xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window_, root_, 200, 200),
                                            nullptr),
            &std::free);
        return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(400, 350);
    }
    // The window's frame and the states the window manager gave it, for a failure's message.
    std::string describe() {
        std::string text;
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr), &std::free);
        const QPoint at = centre() - QPoint(200, 200);
        if (geometry)
            text += "window at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " " +
                    std::to_string(geometry->width) + "x" + std::to_string(geometry->height);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> stateAtom(
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 13, "_NET_WM_STATE"), nullptr), &std::free);
        if (!stateAtom) return text;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> state(
            xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, window_, stateAtom->atom, XCB_ATOM_ATOM, 0, 32), nullptr),
            &std::free);
        if (!state) return text;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(state.get()));
        text += ", state";
        for (int i = 0; i < xcb_get_property_value_length(state.get()) / 4; ++i) {
            std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> name(
                xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, atoms[i]), nullptr), &std::free);
            if (name)
                text += " " + std::string(xcb_get_atom_name_name(name.get()),
                                          std::size_t(xcb_get_atom_name_name_length(name.get())));
        }
        return text;
    }
    bool viewable() {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window_), nullptr), &std::free);
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    void poll() {
        while (auto* event = xcb_poll_for_event(c_)) {
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) mapped_ = true;
            if (type == XCB_UNMAP_NOTIFY) mapped_ = false;
            if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
                const auto* button = reinterpret_cast<xcb_button_press_event_t*>(event);
                if (button->detail == 3) (type == XCB_BUTTON_PRESS ? presses : releases)++;
                if (type == XCB_BUTTON_PRESS && button->detail == 3 && !firstPress.isValid())
                    firstPress.start();
            }
            if (type == XCB_MOTION_NOTIFY &&
                (reinterpret_cast<xcb_motion_notify_event_t*>(event)->state & XCB_BUTTON_MASK_3))
                ++rightDrags;
            std::free(event);
        }
    }
    bool waitFor(const std::function<bool()>& done, int ms = 3000) {
        return spinUntil(
            [&] {
                poll();
                return done();
            },
            ms);
    }
    void clear() {
        poll();
        presses = releases = rightDrags = 0;
        firstPress.invalidate();
    }

    int presses = 0, releases = 0, rightDrags = 0;
    QElapsedTimer firstPress;

private:
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
    bool mapped_ = false;
};

QJsonObject stringSetting(const QString& text) {
    return QJsonObject{{"type", "string"}, {"value", text}};
}

// Waits until the mouse gestures have written their defaults (the monitor runs from then on),
// and says whether the right button is the app's: another program holding it (an app left
// running on the shared desktop) would take the clicks and strokes instead.
bool gesturesStarted(RunningApp& app) {
    const bool started =
        spinUntil([&] { return app.setting("swiftMouseClose").toString() == "rightDown"; }, 5000);
    pumpFor(scaledWait(300));
    return started && !app.output().contains(QStringLiteral("right mouse button is held by another program"));
}

// What the screen shows, for a picture of the stroke while it is drawn.
QImage grabScreen() {
    auto x = x11::XConnection::open();
    if (!x) return {};
    x11::XcbPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x->get(), xcb_get_geometry(x->get(), x->root()), nullptr));
    if (!geometry) return {};
    x11::XcbPtr<xcb_get_image_reply_t> image(
        xcb_get_image_reply(x->get(),
                            xcb_get_image(x->get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x->root(), 0, 0,
                                          geometry->width, geometry->height, ~0u),
                            nullptr));
    if (!image || image->depth < 24) return {};
    return QImage(xcb_get_image_data(image.get()), geometry->width, geometry->height, QImage::Format_RGB32)
        .copy();
}

// A stroke drawn with relative moves (absolute warps make no raw motion); `midway` runs while
// the button is still down, after the first `pauseAfter` steps.
void drawStroke(Injector& injector, QPoint start, const std::vector<QPoint>& steps,
                const std::function<void()>& midway = {}, std::size_t pauseAfter = 0,
                QElapsedTimer* pressed = nullptr) {
    injector.moveTo(start.x(), start.y());
    pumpFor(50);
    injector.button(3, true);
    if (pressed) pressed->start();
    pumpFor(30);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        injector.moveBy(steps[i].x(), steps[i].y());
        pumpFor(15);
        if (midway && i + 1 == pauseAfter) midway();
    }
    injector.button(3, false);
}

} // namespace

TEST(MouseGestureApp, AClickStillReachesTheWindowAndAStrokeRunsItsAction) {
    VL_REQUIRE_DISPLAY();
    RunningApp app({{"swiftMouseMinimize", stringSetting("downRight")}});
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    ASSERT_TRUE(gesturesStarted(app)) << app.output().toStdString();
    Probe probe;
    Injector injector;
    const QPoint centre = probe.centre();

    // A right click without movement reaches the window as a click, once.
    injector.moveTo(centre.x(), centre.y());
    pumpFor(50);
    probe.clear();
    injector.button(3, true);
    injector.button(3, false);
    EXPECT_TRUE(probe.waitFor([&] { return probe.releases == 1; })) << app.output().toStdString();
    pumpFor(200);
    probe.poll();
    EXPECT_EQ(probe.presses, 1) << app.output().toStdString();
    EXPECT_EQ(probe.releases, 1);

    // Down then right: the window under the press is minimized, and sees nothing of the stroke.
    probe.clear();
    std::vector<QPoint> steps(8, QPoint(0, 10));
    steps.insert(steps.end(), 8, QPoint(10, 0));
    QImage midStroke;
    QElapsedTimer stroke;
    drawStroke(
        injector, centre - QPoint(40, 60), steps,
        [&] {
            pumpFor(scaledWait(150));
            midStroke = grabScreen();
        },
        12, &stroke);
    // The path as the desktop shows it without a compositor: a shaped window along the line.
    EXPECT_FALSE(midStroke.isNull());
    if (!midStroke.isNull()) midStroke.save(screenshotDir() + "/swift-mouse-overlay-desktop.png");
    EXPECT_TRUE(probe.waitFor([&] { return !probe.viewable(); }, 4000)) << probe.describe() << "\n"
                                                                        << app.output().toStdString();
    // A press the app has not judged within its freeze limit goes on to the window: when it
    // came says whether the app answered late.
    EXPECT_EQ(probe.presses, 0) << "the window got the stroke's press "
                                << (probe.firstPress.isValid() ? stroke.elapsed() - probe.firstPress.elapsed()
                                                               : -1)
                                << " ms after it was made\n"
                                << app.output().toStdString();
    EXPECT_EQ(probe.releases, 0);

    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

TEST(MouseGestureApp, AnExcludedApplicationGetsItsRightDragUntouched) {
    VL_REQUIRE_DISPLAY();
    RunningApp app;
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    ASSERT_TRUE(gesturesStarted(app)) << app.output().toStdString();

    // The exclusion goes into the app's store before its first right press reads the list.
    const QString home = QFileInfo(app.settingsPath()).dir().absolutePath() + "/../..";
    const QString database =
        QDir(home).absoluteFilePath(QStringLiteral("data/" VL_TEST_BUNDLE_ID "/" VL_TEST_APP_NAME ".db"));
    ASSERT_TRUE(QFileInfo::exists(database)) << database.toStdString();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 2000);
    EXPECT_EQ(sqlite3_exec(db,
                           "INSERT INTO swift_mouse_exclude (title, bundle_id, is_enabled) "
                           "VALUES ('Probe', 'wmclass:vlprobe', 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    Probe probe;
    Injector injector;
    probe.clear();
    // Straight down: the minimize gesture anywhere else.
    drawStroke(injector, probe.centre() - QPoint(0, 80), std::vector<QPoint>(12, QPoint(0, 10)));
    EXPECT_TRUE(probe.waitFor([&] { return probe.releases == 1; })) << app.output().toStdString();
    EXPECT_EQ(probe.presses, 1);
    EXPECT_GE(probe.rightDrags, 5);
    pumpFor(300);
    EXPECT_TRUE(probe.viewable());

    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

// A pointer moved in absolute steps (XTest, as remote desktops and virtual machines move it):
// a stroke runs its action, and a press held with a pixel of jitter reaches the window while
// it is still held, as a press-and-hold does.
TEST(MouseGestureApp, AbsoluteStepsDrawAStrokeAndAJitteryHoldStaysAPress) {
    VL_REQUIRE_DISPLAY();
    RunningApp app({{"swiftMouseMinimize", stringSetting("downRight")}});
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    ASSERT_TRUE(gesturesStarted(app)) << app.output().toStdString();
    Probe probe;
    Injector injector;
    const QPoint centre = probe.centre();

    injector.moveTo(centre.x(), centre.y());
    pumpFor(50);
    probe.clear();
    injector.button(3, true);
    injector.moveTo(centre.x() + 1, centre.y());
    injector.moveTo(centre.x(), centre.y());
    EXPECT_TRUE(probe.waitFor([&] { return probe.presses == 1; }, 2000)) << app.output().toStdString();
    EXPECT_EQ(probe.releases, 0);
    injector.button(3, false);
    EXPECT_TRUE(probe.waitFor([&] { return probe.releases == 1; })) << app.output().toStdString();
    pumpFor(200);
    probe.poll();
    EXPECT_EQ(probe.presses, 1);

    // Down then right, in absolute steps: the window is minimized and sees nothing of it.
    probe.clear();
    QPoint at = centre - QPoint(40, 60);
    injector.moveTo(at.x(), at.y());
    pumpFor(50);
    injector.button(3, true);
    pumpFor(30);
    for (int i = 0; i < 16; ++i) {
        at += i < 8 ? QPoint(0, 10) : QPoint(10, 0);
        injector.moveTo(at.x(), at.y());
        pumpFor(15);
    }
    injector.button(3, false);
    EXPECT_TRUE(probe.waitFor([&] { return !probe.viewable(); }, 4000)) << app.output().toStdString();
    EXPECT_EQ(probe.presses, 0);
    EXPECT_EQ(probe.releases, 0);

    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

// `xdotool` run as its own program, as a remote desktop or a software KVM moves the pointer: its
// absolute moves are warps, which make no raw motion and which the server holds back while the
// press waits for its verdict. A stroke of them still runs its action and no part of it reaches
// the window; a click still reaches the window once.
TEST(MouseGestureApp, AStrokeOfWarpsFromAnotherProgramRunsItsAction) {
    VL_REQUIRE_DISPLAY();
    RunningApp app({{"swiftMouseMinimize", stringSetting("downRight")}});
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    ASSERT_TRUE(gesturesStarted(app)) << app.output().toStdString();
    Probe probe;
    const QPoint centre = probe.centre();
    const auto xdotool = [](const QString& script) {
        QProcess run;
        run.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
        return run.waitForFinished(20000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    };

    probe.clear();
    ASSERT_TRUE(xdotool(QStringLiteral("xdotool mousemove %1 %2 && sleep 0.1 && xdotool click 3")
                            .arg(centre.x())
                            .arg(centre.y())));
    EXPECT_TRUE(probe.waitFor([&] { return probe.releases == 1; })) << app.output().toStdString();
    pumpFor(200);
    probe.poll();
    EXPECT_EQ(probe.presses, 1);

    // Down then right in 10 px warps 30 ms apart, each its own `xdotool mousemove`.
    probe.clear();
    const QPoint start = centre - QPoint(40, 60);
    QString stroke = QStringLiteral("xdotool mousemove %1 %2 && sleep 0.1 && xdotool mousedown 3")
                         .arg(start.x())
                         .arg(start.y());
    QPoint at = start;
    for (int i = 0; i < 16; ++i) {
        at += i < 8 ? QPoint(0, 10) : QPoint(10, 0);
        stroke += QStringLiteral(" && sleep 0.03 && xdotool mousemove %1 %2").arg(at.x()).arg(at.y());
    }
    stroke += QStringLiteral(" && xdotool mouseup 3");
    ASSERT_TRUE(xdotool(stroke));
    EXPECT_TRUE(probe.waitFor([&] { return !probe.viewable(); }, 4000)) << app.output().toStdString();
    EXPECT_EQ(probe.presses, 0);
    EXPECT_EQ(probe.releases, 0);

    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}
