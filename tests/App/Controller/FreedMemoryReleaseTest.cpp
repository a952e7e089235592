#include "App/Controller/FreedMemoryRelease.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>

#include <memory>

using namespace vl;

namespace {

// 256 KB each: twenty of them fill five times what the cache keeps at rest.
constexpr int kPictures = 20;
constexpr int kPictureKB = 256;

QString key(int i) {
    return QStringLiteral("test.freed-memory.%1").arg(i);
}

void fillCache() {
    QPixmapCache::clear();
    for (int i = 0; i < kPictures; ++i) {
        QPixmap picture(256, 256); // 32 bits a pixel
        picture.fill(Qt::red);
        ASSERT_TRUE(QPixmapCache::insert(key(i), picture));
    }
}

bool cached(int i) {
    QPixmap found;
    return QPixmapCache::find(key(i), &found);
}

// A window that shows a moment and closes, as a settings window does.
void closeAWindow() {
    QWidget window;
    window.resize(200, 100);
    window.show();
    window.hide();
}

} // namespace

TEST(FreedMemoryRelease, AtRestThePictureCacheKeepsOnlyItsMostRecentPictures) {
    struct Case {
        const char* name;
        Qt::WindowFlags stillShown; // a window left up while another closes; none when empty
        bool minimized;
        bool trimmed;
    };
    const Case cases[] = {
        {"no window left", {}, false, true},
        {"a click-through overlay left up", Qt::Window | Qt::WindowTransparentForInput, false, true},
        {"a window that takes input left up", Qt::Window, false, false},
        {"a window left minimized", Qt::Window, true, true},
    };
    const int limit = QPixmapCache::cacheLimit();
    ASSERT_GT(limit, kPictures * kPictureKB);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreedMemoryRelease release;
        std::unique_ptr<QWidget> left;
        if (c.stillShown) {
            left = std::make_unique<QWidget>(nullptr, c.stillShown);
            if (c.minimized)
                left->showMinimized();
            else
                left->show();
        }
        fillCache();
        // The newest pictures were looked at last.
        for (int i = 0; i < kPictures; ++i)
            ASSERT_TRUE(cached(i));
        closeAWindow();
        ASSERT_TRUE(
            test::waitUntil([&] { return release.releases() > 0; }, FreedMemoryRelease::quietMs + 10000));

        EXPECT_EQ(QPixmapCache::cacheLimit(), limit);
        const int kept = FreedMemoryRelease::restingPictureCacheKB / kPictureKB;
        EXPECT_EQ(cached(0), !c.trimmed);
        EXPECT_EQ(cached(kPictures - kept - 1), !c.trimmed);
        for (int i = kPictures - kept; i < kPictures; ++i)
            EXPECT_TRUE(cached(i)) << i;
    }
}
