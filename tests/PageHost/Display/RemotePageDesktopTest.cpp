// A page of the real page host in a window of ours, as the app's browser window shows one: the
// app's end is the RemoteEngine with the desktop's embedding, the page its own HTML (no network).
// The page must show where the window's page area is, follow the window's size, take a click,
// the keys typed and Tab, and go quietly with the host.
#include "Browser/PageArea.h"
#include "Browser/RemoteEngine.h"
#include "Browser/Wire/PageWire.h"
#include "Platform/X11/X11EmbeddedClient.h"
#include "Platform/X11/XConnection.h"
#include "support/Display.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vl {
namespace {

using Kind = PageMessage::Kind;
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

QImage grabScreen(x11::XConnection& x, const QRect& rect) {
    auto cookie = xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), int16_t(rect.x()),
                                int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), ~0u);
    x11::XcbPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(x.get(), cookie, nullptr));
    if (!reply) return {};
    return QImage(xcb_get_image_data(reply.get()), rect.width(), rect.height(), QImage::Format_RGB32).copy();
}

// The share of the picture's pixels (every fourth) that have the colour.
double shareOf(const QImage& image, QRgb colour) {
    if (image.isNull()) return 0;
    int hits = 0, all = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            ++all;
            hits += (image.pixel(x, y) | 0xff000000) == colour;
        }
    return all ? double(hits) / all : 0;
}

int darkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 80;
    return dark;
}

// The browser window's kind: frameless and kept above others.
class RemotePageDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "the toolkit is not on X";
        x_ = x11::XConnection::open();
        ASSERT_NE(x_, nullptr);
        ASSERT_TRUE(storage_.isValid());
        ASSERT_TRUE(startHost());
        remote_->setEmbedding(x11::X11EmbeddedClient::open());
        remote_->onLost = [this] { lost_ = true; };

        window_.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(field_);
        BrowserPage::Events events;
        events.navigationChanged = [this] { fragment_ = page_->url().fragment(); };
        page_ = remote_->createPage(false, std::move(events), &window_);
        ASSERT_NE(page_, nullptr);
        area_ = qobject_cast<PageArea*>(page_->widget());
        ASSERT_NE(area_, nullptr);
        layout->addWidget(area_, 1);
        page_->showHtml(pageHtml);
        window_.setGeometry(120, 100, 480, 360);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return window_.isActiveWindow(); }, 10000));
    }
    void TearDown() override {
        page_.reset();
        remote_.reset();
        if (host_.state() != QProcess::NotRunning) {
            host_.kill();
            host_.waitForFinished(5000);
        }
    }

    bool startHost() {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
        const int hostEnd = ends[1];
        host_.setChildProcessModifier([hostEnd] { ::fcntl(hostEnd, F_SETFD, 0); });
        host_.setProcessChannelMode(QProcess::ForwardedChannels);
        host_.start(QStringLiteral(VL_TEST_PAGE_HOST_EXE), {"--fd", QString::number(hostEnd)});
        const bool started = host_.waitForStarted(10000);
        ::close(hostEnd);
        auto* wire = new PageWire(ends[0]);
        PageMessage configure;
        configure.kind = Kind::Configure;
        configure.number = 9; // no proxy answers there: the page needs none
        configure.text = storage_.filePath(QStringLiteral("Browser"));
        configure.list = {QStringLiteral("direct"), QStringLiteral("proxied")};
        wire->send(configure);
        remote_ = std::make_unique<RemoteEngine>(wire);
        return started;
    }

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

    std::unique_ptr<x11::XConnection> x_;
    QTemporaryDir storage_;
    QProcess host_;
    std::unique_ptr<RemoteEngine> remote_;
    bool lost_ = false;
    QWidget window_;
    QLineEdit* field_ = new QLineEdit(&window_);
    std::unique_ptr<BrowserPage> page_;
    PageArea* area_ = nullptr;
    QString fragment_;
};

TEST_F(RemotePageDesktop, ThePageShowsFollowsTheWindowAndTakesClicksKeysAndTab) {
    double share = 0;
    ASSERT_TRUE(showsThePage(&share)) << "share of the page's colour: " << share;
    EXPECT_NE(area_->client(), 0u);

    // Where the window is, as the host is told it: its frame in the desktop's pixels.
    const PageArea::WindowPlace place = area_->windowPlace();
    EXPECT_EQ(place.window, WindowNumber(window_.winId()));
    EXPECT_EQ(place.frame, onRoot(window_.winId()));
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
    EXPECT_TRUE(field_->text().isEmpty());
    // The text shows in the page's field.
    // Its letters are many more dark pixels than a caret could be (a line as high as the field).
    const int atLeast = 2 * pageField.height();
    EXPECT_TRUE(waitUntil([&] { return darkPixels(grabScreen(*x_, pageField)) > atLeast; }, 10000))
        << darkPixels(grabScreen(*x_, pageField)) << " dark pixels, fewer than " << atLeast;
    EXPECT_TRUE(
        grabScreen(*x_, onRoot(window_.winId())).save(test::screenshotDir() + "/remote-page-in-window.png"));

    // Tab past the page's one field leaves the page for the window's next field.
    ASSERT_TRUE(test::xdotool({"key", "Tab"}));
    EXPECT_TRUE(waitUntil([&] { return field_->hasFocus(); }, 10000));

    // The host goes: the area holds no page window any more and the window goes on.
    host_.kill();
    ASSERT_TRUE(waitUntil([&] { return lost_; }, 10000));
    EXPECT_EQ(area_->client(), 0u);
    area_->setFocus();
    ASSERT_TRUE(test::xdotool({"key", "x"}));
    QApplication::processEvents();
    EXPECT_TRUE(field_->text().isEmpty());
}

} // namespace
} // namespace vl
