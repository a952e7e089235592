// A page of the real page host in a window of ours, as the app's browser window shows one: the
// app's end is the RemoteEngine with the desktop's embedding, the page its own HTML (no network).
// The page must show where the window's page area is, follow the window's size, take a click,
// the keys typed and Tab, and go quietly with the host.
#include "PageHost/Display/RealPageWindow.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace vl {
namespace {

using test::grabScreen;
using test::shareOf;
using test::waitUntil;

constexpr QRgb pageColour = 0xff2f9e6a;

// The page's colour below a tall field; what is typed into the field becomes the fragment of the
// page's address, which the app reads with the page's state.
const QString pageHtml = QStringLiteral(
    "<!DOCTYPE html><html><body style=\"margin:0;overflow:hidden;background:#2f9e6a\">"
    "<input id=\"f\" "
    "style=\"display:block;box-sizing:border-box;margin:0;width:100%;height:100px;font-size:40px\">"
    "<script>const f = document.getElementById('f');"
    "f.addEventListener('input', () => { location.hash = encodeURIComponent(f.value); });</script>"
    "</body></html>");
constexpr int fieldHeight = 100; // points

int darkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 80;
    return dark;
}

class RemotePageDesktop : public test::RealPageWindow {
protected:
    RemotePageDesktop() : RealPageWindow(pageHtml) {}

    // A native window's rectangle in the root window's pixels, as the X server has it (the
    // toolkit learns where its window went only some time after the window manager placed it).
    QRect onRoot(WId window) const {
        x11::XcbPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            x_->get(), xcb_translate_coordinates(x_->get(), xcb_window_t(window), x_->root(), 0, 0),
            nullptr));
        x11::XcbPtr<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(x_->get(), xcb_get_geometry(x_->get(), xcb_window_t(window)), nullptr));
        if (!origin || !geometry) return {};
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }
    // The area's rectangle in the root window's pixels, `top` points down from its top.
    QRect onScreen(int top = 0) const {
        return onRoot(area_->winId()).adjusted(0, qRound(top * area_->devicePixelRatioF()), 0, 0);
    }
    // Waits until the area below the field shows the page's colour all over.
    bool showsThePage(double* share) {
        return waitUntil(
            [&] {
                *share = shareOf(grabScreen(*x_, onScreen(fieldHeight + 4)), pageColour);
                return *share > 0.97;
            },
            30000);
    }
};

TEST_F(RemotePageDesktop, ThePageShowsFollowsTheWindowAndTakesClicksKeysAndTab) {
    double share = 0;
    ASSERT_TRUE(showsThePage(&share)) << "share of the page's colour: " << share;
    EXPECT_NE(area_->client(), 0u);

    // Where the window is, as the host is told it: its frame in the desktop's pixels (once the
    // toolkit has heard the window manager's frame; for a moment after the show it has no size).
    PageArea::WindowPlace place;
    EXPECT_TRUE(test::waitUntil([&] {
        place = area_->windowPlace();
        return place.frame == onRoot(window_.winId());
    })) << place.frame.x()
        << "," << place.frame.y() << " " << place.frame.width() << "x" << place.frame.height();
    EXPECT_EQ(place.window, WindowNumber(window_.winId()));
    EXPECT_TRUE(place.keptAbove);

    // Larger: the page fills the larger area.
    window_.resize(640, 480);
    ASSERT_TRUE(waitUntil([&] { return area_->height() > 400; }));
    ASSERT_TRUE(showsThePage(&share)) << "after the resize, share of the page's colour: " << share;

    // A click into the page's field gives the page the keyboard; what is typed reaches the field.
    const QRect pageField =
        onScreen().adjusted(0, 0, 0, -qRound((area_->height() - fieldHeight) * area_->devicePixelRatioF()));
    ASSERT_TRUE(test::clickAt(pageField.center()));
    ASSERT_TRUE(waitUntil([&] { return area_->hasFocus(); })) << "the press did not reach the app";
    // The field takes the keys once its page has the focus: typed until the page says it has them.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (fragment_ != QLatin1String("hi")) test::xdotool({"key", "ctrl+a", "h", "i"});
            return waitUntil([&] { return fragment_ == QLatin1String("hi"); }, 1000);
        },
        15000))
        << "the page's address has #" << fragment_.toStdString();
    EXPECT_TRUE(appField_->text().isEmpty());
    // The text shows in the page's field.
    // Its letters are many more dark pixels than a caret could be (a line as high as the field).
    const int atLeast = 2 * pageField.height();
    EXPECT_TRUE(waitUntil([&] { return darkPixels(grabScreen(*x_, pageField)) > atLeast; }, 10000))
        << darkPixels(grabScreen(*x_, pageField)) << " dark pixels, fewer than " << atLeast;
    EXPECT_TRUE(
        grabScreen(*x_, onRoot(window_.winId())).save(test::screenshotDir() + "/remote-page-in-window.png"));

    // Tab past the page's one field leaves the page for the window's next field.
    ASSERT_TRUE(test::xdotool({"key", "Tab"}));
    EXPECT_TRUE(waitUntil([&] { return appField_->hasFocus(); }, 10000));

    // The host goes: the area holds no page window any more and the window goes on.
    host_.kill();
    ASSERT_TRUE(waitUntil([&] { return lost_; }, 10000));
    EXPECT_EQ(area_->client(), 0u);
    area_->setFocus();
    ASSERT_TRUE(test::xdotool({"key", "x"}));
    QApplication::processEvents();
    EXPECT_TRUE(appField_->text().isEmpty());
}

} // namespace
} // namespace vl
