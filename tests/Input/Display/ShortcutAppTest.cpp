// The real executable on the test desktop: a link's global shortcut keeps working while a
// feature watching the pointer comes and goes. Window dragging starts its pointer listener
// when its chord (Control+Alt by default) is held over a window, which is also how a link
// shortcut with Control+Alt is typed, so each press changes the tap's listeners twice.
#include "Store/DatabaseManager.h"
#include "Store/StoreTestSupport.h"
#include "X11TestDesktop.h"
#include "support/AppProcess.h"
#include "support/Display.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using namespace vl;
using namespace vl::test;

namespace {

constexpr quint16 kVirtualK = 40;

QJsonObject boolSetting(bool value) {
    return QJsonObject{{"type", "bool"}, {"value", value}};
}

} // namespace

TEST(ShortcutApp, LinkShortcutKeepsArrivingWhileWindowDraggingWatchesThePointer) {
    VL_REQUIRE_DISPLAY();
    QTemporaryDir home;
    const QString marker = home.path() + "/opened.marker";
    const QString dataHome = home.path() + "/data";
    const QString entry = dataHome + "/applications/marker-app.desktop";
    ASSERT_TRUE(QDir().mkpath(dataHome + "/applications"));
    {
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            ("[Desktop Entry]\nType=Application\nName=Marker\nExec=touch \"" + marker + "\"\n").toUtf8());
    }
    const QString configDir = home.path() + "/config/" + VL_TEST_BUNDLE_ID;
    ASSERT_TRUE(QDir().mkpath(configDir));
    {
        // Onboarding done, no update check, window dragging on.
        const QJsonObject settings{
            {"appFirstRun", boolSetting(false)},
            {"appAutoCheckUpdate", boolSetting(false)},
            {"magnet", boolSetting(true)},
        };
        QFile file(configDir + "/defaults.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(settings).toJson());
    }
    {
        // One panel with the application link and its shortcut Control+Alt+K.
        const QString dbPath = dataHome + "/" + VL_TEST_BUNDLE_ID + "/" + VL_TEST_APP_NAME + ".db";
        ASSERT_TRUE(QDir().mkpath(QFileInfo(dbPath).absolutePath()));
        DatabaseManager store(dbPath);
        const qint64 panel = store.addPanel("Work");
        qint64 id = 0;
        store.insertAppLink(entry, panel, 1, std::nullopt, [&](qint64 rowId) { id = rowId; });
        ASSERT_TRUE(waitUntil([&] { return id > 0; }));
        store.setLinkShortcut(entry, id, kVirtualK, quint64(0x40000 | 0x80000), LinkType::application);
        settle(store);
    }
    QProcess app;
    QString output;
    startApp(app, QStringLiteral(VL_TEST_APP_EXE), home.path(), output);
    ASSERT_TRUE(app.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return output.contains(QStringLiteral(VL_TEST_APP_NAME " ")); }, 10000))
        << output.toStdString();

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
        << output.toStdString();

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
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); }, 3000)) << "the shortcut did not arrive";
        ASSERT_TRUE(client.waitFor([&] { return client.count(XCB_KEY_RELEASE, kXControlL) == 1; }));
        EXPECT_EQ(client.count(XCB_KEY_PRESS, kXKeyK), 0) << "the shortcut reached the application";
    }
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return app.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(app.exitCode(), 0) << output.toStdString();
}
