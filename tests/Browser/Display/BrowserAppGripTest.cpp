// The real executable on the test desktop: the browser window's resize grip, a window of its own
// over the page's, reads as a grip over a white page and over a dark one, in the light and the
// dark theme. Pictures of it go to the gallery.
#include "../TestProxies.h"
#include "BrowserAppSupport.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QJsonObject>

using namespace vl;
using namespace vl::test;

namespace {

class GripOverPages : public ::testing::TestWithParam<const char*> {};

int lightness(QRgb pixel) {
    return QColor(pixel).lightness();
}

} // namespace

TEST_P(GripOverPages, TheGripStandsOutOfAWhiteAndADarkPage) {
    VL_REQUIRE_DISPLAY();
    const QString theme = QString::fromLatin1(GetParam());
    PageServer pages;
    const WebLinkSeed white{QStringLiteral("http://127.0.0.1:%1/White").arg(pages.port()), kVirtualB,
                            QRect(200, 120, 1000, 700)};
    const WebLinkSeed dark{QStringLiteral("http://127.0.0.1:%1/dark").arg(pages.port()), kVirtualE,
                           QRect(300, 160, 1000, 700)};
    RunningApp app({{"appTheme", QJsonObject{{"type", "string"}, {"value", theme}}}});
    seedWebLinks(app.home(), {white, dark});
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    const qreal scale = desktopScale();

    for (const auto& [link, key, name] : {std::tuple{white, kB, "white"}, std::tuple{dark, kE, "dark"}}) {
        SCOPED_TRACE(name);
        const xcb_window_t window = openLinkWindow(*x, key, link.frame);
        ASSERT_NE(window, 0u) << app.output().toStdString();
        // The window's corner: the grip (20 points, 3 from the edges) with the page around it.
        const QRect corner(link.frame.topLeft() + QPoint(link.frame.width(), link.frame.height()) -
                               QPoint(40, 40) * scale,
                           QSize(40, 40) * scale);
        const QRect grip(QPoint(17, 17) * scale, QSize(20, 20) * scale);
        const QImage shot = grabRoot(*x, corner);
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.scaled(shot.size() * 4 / scale, Qt::KeepAspectRatio, Qt::FastTransformation)
                        .save(screenshotDir() + QStringLiteral("/browser-grip-%1-theme-%2-page-%3x.png")
                                                    .arg(theme, QLatin1String(name))
                                                    .arg(scale)));
        const QRgb page = shot.pixel(QPoint(6, 26) * scale);
        // Shaped to its strokes: its corner away from them shows the page.
        EXPECT_EQ(shot.pixel(grip.topLeft() + QPoint(1, 1) * scale), page);
        // Its strokes stand out of the page, whatever the page's colour.
        int contrast = 0;
        for (int py = grip.top(); py <= grip.bottom(); ++py)
            for (int px = grip.left(); px <= grip.right(); ++px)
                contrast = std::max(contrast, std::abs(lightness(shot.pixel(px, py)) - lightness(page)));
        EXPECT_GE(contrast, 100);
        ASSERT_TRUE(hideLinkWindow(*x, key, window));
    }
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(BrowserApp, GripOverPages, ::testing::Values("light", "dark"));
