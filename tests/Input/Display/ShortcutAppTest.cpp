// The real executable on the test desktop: a link's global shortcut keeps working while a
// feature watching the pointer comes and goes. Window dragging starts its pointer listener
// when its chord (Control+Alt by default) is held over a window, which is also how a link
// shortcut with Control+Alt is typed, so each press changes the tap's listeners twice.
#include "KeymapOption.h"
#include "Store/ShortcutLinkSeed.h"
#include "X11TestDesktop.h"
#include "support/Display.h"
#include "support/RunningApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

using namespace vl;
using namespace vl::test;

namespace {

constexpr quint16 kVirtualK = 40;

} // namespace

TEST(ShortcutApp, LinkShortcutKeepsArrivingWhileWindowDraggingWatchesThePointer) {
    VL_REQUIRE_DISPLAY();
    // Window dragging is on by default; said here since the test is about it.
    RunningApp app(QJsonObject{{"magnet", QJsonObject{{"type", "bool"}, {"value", true}}}});
    const QString marker = app.home() + "/opened.marker";
    const QString dataHome = app.home() + "/data";
    const QString entry = writeMarkerEntry(dataHome, marker);
    ASSERT_FALSE(entry.isEmpty());
    // One panel with the application link and its shortcut Control+Alt+K.
    ASSERT_TRUE(seedShortcutLink(dataHome, entry, kVirtualK, quint64(0x40000 | 0x80000)));
    ASSERT_TRUE(app.start()) << app.output().toStdString();

    Injector injector;
    const auto typeShortcut = [&] {
        injector.key(kXControlL, true);
        injector.key(kXAltL, true);
        injector.tap(kXKeyK);
        injector.key(kXAltL, false);
        injector.key(kXControlL, false);
    };
    // Pressed on the bare desktop until the app has registered it (it loads the store at start).
    injector.moveTo(5, 5);
    ASSERT_TRUE(waitUntil(
        [&] {
            typeShortcut();
            return waitUntil([&] { return QFile::exists(marker); }, 500);
        },
        10000))
        << app.output().toStdString();

    // Now over an application's window: the chord starts and ends the drag's pointer listener.
    TestClient client;
    ASSERT_TRUE(client.isFocused());
    const auto [x, y] = client.centre();
    injector.moveTo(x, y);
    for (int press = 0; press < 5; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(QFile::remove(marker));
        client.focus();
        client.clear();
        typeShortcut();
        EXPECT_TRUE(spinUntil([&] { return QFile::exists(marker); }, 3000)) << "the shortcut did not arrive";
        ASSERT_TRUE(client.waitFor([&] { return client.count(XCB_KEY_RELEASE, kXControlL) == 1; }));
        EXPECT_EQ(client.count(XCB_KEY_PRESS, kXKeyK), 0) << "the shortcut reached the application";
    }
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

TEST(ShortcutApp, LinkShortcutFollowsTheKeysAsTheKeyboardMapsThem) {
    VL_REQUIRE_DISPLAY();
    RunningApp app;
    const QString marker = app.home() + "/opened.marker";
    const QString dataHome = app.home() + "/data";
    const QString entry = writeMarkerEntry(dataHome, marker);
    ASSERT_FALSE(entry.isEmpty());
    // Control+Alt+K, typed with Caps Lock made a Control key.
    ASSERT_TRUE(seedShortcutLink(dataHome, entry, kVirtualK, quint64(0x40000 | 0x80000)));
    KeymapOption option(QStringLiteral("ctrl:nocaps"));
    ASSERT_TRUE(option.ok());
    ASSERT_TRUE(app.start()) << app.output().toStdString();

    Injector injector;
    injector.moveTo(5, 5);
    const auto typeShortcut = [&] {
        injector.key(kXCapsLock, true);
        injector.key(kXAltL, true);
        injector.tap(kXKeyK);
        injector.key(kXAltL, false);
        injector.key(kXCapsLock, false);
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            typeShortcut();
            return waitUntil([&] { return QFile::exists(marker); }, 500);
        },
        10000))
        << app.output().toStdString();
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}
