#pragma once

// A page of the real page host in a window of ours, as the app's browser window holds one, and
// the root window's pixels the desktop tests of the page host read.
#include "Browser/PageArea.h"
#include "Browser/RemoteEngine.h"
#include "Browser/Wire/PageWire.h"
#include "Platform/X11/X11EmbeddedClient.h"
#include "Platform/X11/XConnection.h"
#include "support/Display.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <memory>

#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vl::test {

// What the desktop shows in `rect` (root window pixels).
inline QImage grabScreen(x11::XConnection& x, const QRect& rect) {
    auto cookie = xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), int16_t(rect.x()),
                                int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), ~0u);
    x11::XcbPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(x.get(), cookie, nullptr));
    if (!reply) return {};
    return QImage(xcb_get_image_data(reply.get()), rect.width(), rect.height(), QImage::Format_RGB32).copy();
}

// The share of the picture's pixels (every fourth) that have the colour.
inline double shareOf(const QImage& image, QRgb colour) {
    if (image.isNull()) return 0;
    int hits = 0;
    int all = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            ++all;
            hits += (image.pixel(x, y) | 0xff000000) == colour;
        }
    return all ? double(hits) / all : 0;
}

// The app's end is the RemoteEngine with the desktop's embedding, the host the real vl_page_host
// the test starts over a socket pair; the window is of the browser window's kind (frameless and
// kept above others), a field of the app's above the page's area. SetUp ends with the page's
// HTML asked for and the window active; the page may not show yet.
class RealPageWindow : public ::testing::Test {
protected:
    explicit RealPageWindow(QString html) : html_(std::move(html)) {}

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
        // Placed before the page's area makes the native windows: a frameless window made first
        // and moved later keeps its toolkit's position at 0,0 for good (the X server has it
        // right), so a drop's place reaches the widgets off by the window's origin.
        window_.setGeometry(120, 100, 480, 360);
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(appField_);
        BrowserPage::Events events;
        events.navigationChanged = [this] { fragment_ = page_->url().fragment(); };
        page_ = remote_->createPage(false, std::move(events), &window_);
        ASSERT_NE(page_, nullptr);
        area_ = qobject_cast<PageArea*>(page_->widget());
        ASSERT_NE(area_, nullptr);
        layout->addWidget(area_, 1);
        page_->showHtml(html_);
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
        configure.kind = PageMessage::Kind::Configure;
        configure.number = 9; // no proxy answers there: the page needs none
        configure.text = storage_.filePath(QStringLiteral("Browser"));
        configure.list = {QStringLiteral("direct"), QStringLiteral("proxied")};
        wire->send(configure);
        remote_ = std::make_unique<RemoteEngine>(wire);
        return started;
    }

    std::unique_ptr<x11::XConnection> x_;
    QTemporaryDir storage_;
    QProcess host_;
    std::unique_ptr<RemoteEngine> remote_;
    bool lost_ = false;
    QWidget window_;
    QLineEdit* appField_ = new QLineEdit(&window_);
    std::unique_ptr<BrowserPage> page_;
    PageArea* area_ = nullptr;
    QString fragment_;

private:
    const QString html_;
};

} // namespace vl::test
