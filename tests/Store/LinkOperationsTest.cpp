// Link rows: placing, inserting (in place for known paths), web-link edits, settings, deletion.
#include "StoreTestSupport.h"

#include "Base/FileNameBytes.h"
#include "Base/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace vl;
using namespace vl::test;

namespace {

// Searches the published list, not the table, so a change is seen here only after the list has
// been reloaded and the main thread has run. Returns a copy, or nothing for an unknown path.
std::optional<LinkTable> linkByPath(DatabaseManager& store, const QString& path) {
    for (const auto& l : store.links())
        if (l.path == path) return l;
    return std::nullopt;
}

// Returns the identifier the store reports for the link, or -1 if the callback never ran. The
// callback writes to a local variable, so settling has to happen before the return. Without an
// icon argument the store is given no icon at all, which is different from an empty one.
qint64 insertWeb(DatabaseManager& store, const QString& address, std::optional<QByteArray> icon = {}) {
    qint64 id = -1;
    store.insertWebLink(address, 1, 0, "Title", false, false, icon, [&](qint64 newId) { id = newId; });
    settle(store);
    return id;
}

} // namespace

TEST(StoreLinks, AddLinkOrdersAfterTheLastLinkOfThePanelAndAlwaysZeroInTheAppsList) {
    StoreFixture fixture;
    auto& store = fixture.open();
    // Panel 1 has no links, so /a gets 1, one more than an assumed last order of 0. In panel 2 the
    // link /b stands at 4, so /c gets 5.
    store.addLink("/a", 1);
    store.insertAppLink("/b", 2, 4);
    store.addLink("/c", 2);
    store.addLink("/d", kAppsListPanelId);
    store.addLink("/e", kAppsListPanelId);
    store.loadLinks();
    settle(store);
    EXPECT_EQ(linkByPath(store, "/a")->orderIndex, 1);
    EXPECT_EQ(linkByPath(store, "/c")->orderIndex, 5);
    EXPECT_EQ(linkByPath(store, "/d")->orderIndex, 0);
    EXPECT_EQ(linkByPath(store, "/e")->orderIndex, 0);
    // A link added by path alone starts as a visible application link with no title and a zoom of
    // 1.0.
    EXPECT_EQ(linkByPath(store, "/a")->linkType, LinkType::application);
    EXPECT_FALSE(linkByPath(store, "/a")->title.has_value());
    EXPECT_EQ(linkByPath(store, "/a")->zoom, 1.0);
    EXPECT_TRUE(linkByPath(store, "/a")->isVisible);
}

TEST(StoreLinks, AddLinkOfAKnownPathMovesItAndKeepsItsIdAndSettings) {
    StoreFixture fixture;
    auto& store = fixture.open();
    // The proxy flag is set at insertion and the pin afterwards, so the move is checked against
    // settings stored in both ways.
    store.insertWebLink("https://x.test", 1, 0, "X", true, false);
    store.updateLinkPinned("https://x.test", true);
    settle(store);
    const qint64 id = linkByPath(store, "https://x.test")->id;
    store.addLink("https://x.test", 7);
    store.loadLinks();
    settle(store);
    const auto moved = linkByPath(store, "https://x.test");
    EXPECT_EQ(moved->id, id);
    EXPECT_EQ(moved->panelId, 7);
    EXPECT_EQ(moved->title, QString("X"));
    EXPECT_TRUE(moved->isPinned);
    EXPECT_TRUE(moved->useProxy);
    // A new path would have become an application link; a known one keeps the type it has.
    EXPECT_EQ(moved->linkType, LinkType::web);
}

// Inserting a path that is already a link once gave it a new id and dropped its title,
// settings, icon, shortcut and gestures; it now updates the row in place.
TEST(StoreLinks, InsertingAKnownPathUpdatesTheRowInPlace) {
    StoreFixture fixture;
    auto& store = fixture.open();
    qint64 first = 0;
    store.insertAppLink("/apps/mail.desktop", 1, 0, QString("Mail"), [&](qint64 id) { first = id; });
    settle(store);
    store.updateLinkKeepAlive("/apps/mail.desktop", true);
    // Shortcuts are tied to both path and identifier, gestures to the identifier alone. If the
    // second insert changed the identifier, the gesture would be left pointing at no link.
    store.setLinkShortcut("/apps/mail.desktop", first, 46, kCommandFlag, LinkType::application);
    store.setSwiftMouseLink(first, "up");
    settle(store);

    qint64 second = 0;
    // Panel and order are taken from the new call, but a missing title means that none was given,
    // so "Mail" stays. To clear a title, updateLinkTitle is called with no value.
    store.insertAppLink("/apps/mail.desktop", 2, 3, std::nullopt, [&](qint64 id) { second = id; });
    settle(store);
    EXPECT_EQ(second, first);
    const auto link = linkByPath(store, "/apps/mail.desktop");
    EXPECT_EQ(link->id, first);
    EXPECT_EQ(link->panelId, 2);
    EXPECT_EQ(link->orderIndex, 3);
    EXPECT_EQ(link->title, QString("Mail"));
    EXPECT_TRUE(link->keepAlive);
    EXPECT_TRUE(store.getLinkShortcut("/apps/mail.desktop").has_value());
    EXPECT_EQ(store.getSwiftMouseLinks().value(first), "up");

    const qint64 web = insertWeb(store, "https://w.test", QByteArray("png"));
    // Inserting again without an icon keeps the stored one, unlike updateWebLink, where no icon
    // means that the icon is removed.
    EXPECT_EQ(insertWeb(store, "https://w.test"), web);
    EXPECT_EQ(store.getLinkIcon(web), QByteArray("png"));
}

// An empty icon is stored as a row with a blob of length 0, while no icon makes no row. Only the
// table shows the difference, since getLinkIcon reports an empty blob as no icon.
TEST(StoreLinks, WebLinkIconsEmptyBlobAndNoIcon) {
    StoreFixture fixture;
    auto& store = fixture.open();
    const qint64 empty = insertWeb(store, "https://empty.test", QByteArray());
    const qint64 none = insertWeb(store, "https://none.test");
    auto db = fixture.raw();
    EXPECT_EQ(db.number(QString("SELECT length(icon) FROM link_icons WHERE link_id = %1")
                            .arg(empty)
                            .toUtf8()
                            .constData()),
              0);
    EXPECT_EQ(
        db.number(
            QString("SELECT COUNT(*) FROM link_icons WHERE link_id = %1").arg(none).toUtf8().constData()),
        0);
    EXPECT_FALSE(store.getLinkIcon(empty).has_value());
}

TEST(StoreLinks, EditingAWebLinkMovesItsShortcutAndReplacesOrRemovesItsIcon) {
    StoreFixture fixture;
    auto& store = fixture.open();
    const qint64 id = insertWeb(store, "https://old.test");
    store.setLinkShortcut("https://old.test", id, 1, kShiftFlag, LinkType::web);
    settle(store);
    int notices = 0;
    auto observation =
        NotificationCenter::shared().observe("LinkShortcutsChanged", [&](const QVariantMap&) { ++notices; });
    std::optional<bool> stored;
    // The row is found by its old address and changed in place, so the identifier holds and the
    // icon stays attached. The shortcut also stores the address as text and has to be rewritten
    // along with it.
    store.updateWebLink("https://old.test", "https://new.test", "New", true, true, QByteArray("ico"),
                        [&](bool ok) { stored = ok; });
    settle(store);
    EXPECT_EQ(stored, true);
    // The edit also changes title, flags and icon, yet observers hear about the moved shortcut
    // just once.
    EXPECT_EQ(notices, 1);
    const auto link = linkByPath(store, "https://new.test");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->id, id);
    EXPECT_EQ(link->title, QString("New"));
    EXPECT_TRUE(link->useProxy && link->showInMenuBar);
    EXPECT_EQ(fixture.raw().text("SELECT link_path FROM link_shortcuts"), QString("https://new.test"));
    EXPECT_TRUE(store.getAllLinkShortcuts().contains("https://new.test"));
    EXPECT_EQ(store.getLinkIcon(id), QByteArray("ico"));

    // The address may stay the same in an edit. Passing no icon here deletes the stored one.
    store.updateWebLink("https://new.test", "https://new.test", "New", true, true, std::nullopt);
    settle(store);
    EXPECT_FALSE(store.getLinkIcon(id).has_value());
}

// A failed edit (the new address is another link's) used to go on moving the shortcut
// and changing the icon while reporting nothing; it now changes nothing and says so.
TEST(StoreLinks, FailedWebLinkEditChangesNothingAndReportsFailure) {
    StoreFixture fixture;
    auto& store = fixture.open();
    // Title, icon and shortcut are all set up beforehand so that a partly applied edit would show
    // in at least one of them.
    const qint64 id = insertWeb(store, "https://mine.test", QByteArray("old"));
    insertWeb(store, "https://taken.test");
    store.setLinkShortcut("https://mine.test", id, 1, kShiftFlag, LinkType::web);
    settle(store);
    int notices = 0;
    auto observation =
        NotificationCenter::shared().observe("LinkShortcutsChanged", [&](const QVariantMap&) { ++notices; });

    std::optional<bool> stored;
    store.updateWebLink("https://mine.test", "https://taken.test", "Other", true, true, QByteArray("new"),
                        [&](bool ok) { stored = ok; });
    settle(store);
    // An empty optional is not equal to false, so this also fails if the callback never ran.
    EXPECT_EQ(stored, false);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(linkByPath(store, "https://mine.test")->title, QString("Title"));
    EXPECT_EQ(fixture.raw().text("SELECT link_path FROM link_shortcuts"), QString("https://mine.test"));
    EXPECT_EQ(store.getLinkIcon(id), QByteArray("old"));

    stored.reset();
    // An old address that no link has is reported as a failure too, and not as an edit with
    // nothing to do.
    store.updateWebLink("https://nowhere.test", "https://x.test", "X", false, false, std::nullopt,
                        [&](bool ok) { stored = ok; });
    settle(store);
    EXPECT_EQ(stored, false);
}

TEST(StoreLinks, SettingsAreStoredAndZoomWaitsForTheNextReload) {
    StoreFixture fixture;
    auto& store = fixture.open();
    insertWeb(store, "https://s.test");
    store.updateLinkTitle("https://s.test", QString("T"));
    store.updateLinkWindowState("https://s.test", QString("{1,2}"));
    store.updateLinkMobileMode("https://s.test", true);
    store.updateLinkShowInMenuBar("https://s.test", true);
    store.updateLinkVisibility("https://s.test", false);
    // An order change has to match both path and panel. The link is in panel 1, so it gets 9 and
    // the 99 meant for panel 2 is dropped.
    store.updateLinkOrder("https://s.test", 1, 9);
    store.updateLinkOrder("https://s.test", 2, 99); // another panel: no row
    settle(store);
    // The zoom is changed only after the other settings have settled, so that no reload belonging
    // to them can bring it into the list early.
    store.updateLinkZoom("https://s.test", 1.5);
    settle(store);
    auto link = linkByPath(store, "https://s.test");
    EXPECT_EQ(link->title, QString("T"));
    EXPECT_EQ(link->windowState, QString("{1,2}"));
    EXPECT_TRUE(link->isMobileMode && link->showInMenuBar);
    // The new zoom is already stored but the published list still has the old one, because
    // changing the zoom does not publish the list again. Code that needs the current value from
    // the list must call loadLinks first.
    EXPECT_EQ(link->zoom, 1.0);
    store.loadLinks();
    settle(store);
    link = linkByPath(store, "https://s.test");
    EXPECT_FALSE(link->isVisible);
    EXPECT_EQ(link->orderIndex, 9);
    EXPECT_EQ(link->zoom, 1.5);
    // No value clears the title, whereas an insert without a title keeps it.
    store.updateLinkTitle("https://s.test", std::nullopt);
    settle(store);
    EXPECT_FALSE(linkByPath(store, "https://s.test")->title.has_value());
}

TEST(StoreLinks, ReorderingManyLinksStoresEveryOrder) {
    StoreFixture fixture;
    auto& store = fixture.open();
    QList<LinkOrderChange> changes;
    for (int i = 0; i < 20; ++i) {
        store.insertFileLink(QString("/f%1").arg(i), 3, i);
        // The orders are mirrored: /f0 goes from 0 to 19 and /f19 from 19 to 0, so the list comes
        // back reversed. During the change two links may share an order within the panel.
        changes.append({QString("/f%1").arg(i), 3, 19 - i});
    }
    settle(store);
    store.updateLinkOrders(changes);
    store.loadLinks();
    settle(store);
    EXPECT_EQ(store.links().first().path, "/f19");
    EXPECT_EQ(store.links().last().path, "/f0");
}

TEST(StoreLinks, DeletingByIdRemovesDependantsEvenWhenTheRowIsGone) {
    StoreFixture fixture;
    auto& store = fixture.open();
    // The rows are written past the store, and link 42 never gets a row in links. Deletion
    // therefore cannot rely on finding the link before it clears the four tables that refer to it.
    fixture.raw().exec(
        "INSERT INTO link_shortcuts (link_path, link_id, key_code, flags) VALUES ('/gone', 42, 1, 0);"
        "INSERT INTO link_icons (link_id, icon) VALUES (42, x'01');"
        "INSERT INTO swift_mouse_links (link_id, gesture) VALUES (42, 'up');"
        "INSERT INTO swift_keyboard_links (link_id, shortcut) VALUES (42, 'Shift');");
    int notices = 0;
    auto observation =
        NotificationCenter::shared().observe("LinkShortcutsChanged", [&](const QVariantMap&) { ++notices; });
    store.deleteLink(42);
    settle(store);
    auto db = fixture.raw();
    EXPECT_EQ(
        db.number("SELECT (SELECT COUNT(*) FROM link_shortcuts) + (SELECT COUNT(*) FROM link_icons) + "
                  "(SELECT COUNT(*) FROM swift_mouse_links) + (SELECT COUNT(*) FROM swift_keyboard_links)"),
        0);
    EXPECT_EQ(notices, 1);
}

TEST(StoreLinks, DeletingByPathRemovesTheLinkAndItsPathShortcut) {
    StoreFixture fixture;
    auto& store = fixture.open();
    store.insertFolderLink("/home/u/Desktop", 1, 0);
    settle(store);
    // This shortcut has no link_id, so it can only be found by its path. Deleting by identifier
    // alone would leave it behind.
    fixture.raw().exec(
        "INSERT INTO link_shortcuts (link_path, key_code, flags) VALUES ('/home/u/Desktop', 2, 0)");
    store.deleteLinkByPath("/home/u/Desktop");
    store.loadLinks();
    settle(store);
    EXPECT_TRUE(store.links().isEmpty());
    EXPECT_EQ(fixture.raw().number("SELECT COUNT(*) FROM link_shortcuts"), 0);
}

// Types outside the known range, here 9 and -1, are read as application links, so the row is still
// listed instead of being dropped.
TEST(StoreLinks, OddStoredValuesAreReadLeniently) {
    StoreFixture fixture;
    auto& store = fixture.open();
    fixture.raw().exec("INSERT INTO links (path, order_index, link_type, title) VALUES ('/odd', 0, 9, NULL);"
                       "INSERT INTO links (path, order_index, link_type) VALUES ('/neg', 0, -1);");
    store.loadLinks();
    settle(store);
    EXPECT_EQ(linkByPath(store, "/odd")->linkType, LinkType::application);
    EXPECT_FALSE(linkByPath(store, "/odd")->title.has_value());
    EXPECT_EQ(linkByPath(store, "/neg")->linkType, LinkType::application);
}

TEST(StoreLinks, ListsPublishOnlyAfterTheMainThreadRuns) {
    StoreFixture fixture;
    fixture.open().insertAppLink("/a", 1, 0);
    settle(fixture.store());
    fixture.close();
    // A second store on the same file has rows to load from the start, but its list stays empty
    // until the main thread runs. That is why connecting after construction still catches the
    // first linksChanged.
    DatabaseManager store(fixture.path());
    EXPECT_TRUE(store.links().isEmpty());
    int changes = 0;
    QObject::connect(&store, &DatabaseManager::linksChanged, [&] { ++changes; });
    settle(store);
    EXPECT_EQ(store.links().size(), 1);
    EXPECT_EQ(changes, 1);
}

TEST(StoreLinks, OrphansAreFoundAndRemovedTogetherAndLiveRowsKeepTheirIconAndShortcut) {
    StoreFixture fixture;
    auto& store = fixture.open();
    const qint64 panel = store.addPanel("Work");
    settle(store);
    // Link 2 names panel 999, which does not exist, so it goes together with its icon and
    // shortcut. Icon 77 belongs to no link and goes as well. The last two shortcuts have no link,
    // so only a look at their targets can decide about them.
    fixture.raw().exec(
        QString("INSERT INTO links (id, path, panel_id, order_index, link_type) VALUES "
                "(1, 'https://kept.test', %1, 1, 3), (2, 'https://gone.test', 999, 1, 3);"
                "INSERT INTO link_icons (link_id, icon) VALUES (1, x'01'), (2, x'02'), (77, x'03');"
                "INSERT INTO link_shortcuts (link_path, link_id, link_type, key_code, flags) VALUES "
                "('https://kept.test', 1, 3, 1, 0), ('https://gone.test', 2, 3, 2, 0), "
                "('/missing', NULL, 1, 3, 0), ('/present', NULL, 1, 4, 0);")
            .arg(panel)
            .toUtf8()
            .constData());
    QStringList asked;
    const auto removed = store.removeLauncherOrphans([&](const QString& path) {
        asked << path;
        // True means that the target is gone, and the shortcut is then removed.
        return path == "/missing";
    });
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->linkPaths, QStringList{"https://gone.test"});
    // Shortcuts that belong to a link are judged by that link, so their targets are not looked at.
    EXPECT_EQ(asked, (QStringList{"/missing", "/present"}));
    EXPECT_EQ(fixture.raw().column("SELECT path FROM links"), QStringList{"https://kept.test"});
    EXPECT_EQ(fixture.raw().column("SELECT link_id FROM link_icons"), QStringList{"1"});
    EXPECT_EQ(fixture.raw().column("SELECT link_path FROM link_shortcuts ORDER BY id"),
              (QStringList{"https://kept.test", "/present"}));

    // Nothing to judge against without any panel: nothing goes.
    fixture.raw().exec("DELETE FROM panels; INSERT INTO link_icons (link_id, icon) VALUES (88, x'04');");
    // The clean-up gets an empty function here, so it must not call it. Icon 88 belongs to no link
    // and still stays beside icon 1, which makes two.
    const auto untouched = store.removeLauncherOrphans({});
    ASSERT_TRUE(untouched.has_value());
    EXPECT_TRUE(untouched->isEmpty());
    EXPECT_EQ(fixture.raw().number("SELECT COUNT(*) FROM link_icons"), 2);
}

// A target on a volume that does not answer: the look at it holds up no store write, and the
// clean-up ends after its bound, keeping the shortcuts it could not judge.
TEST(StoreLinks, AHungTargetLookHoldsUpNoWriteAndIsBounded) {
    StoreFixture fixture;
    auto& store = fixture.open();
    store.addPanel("Work");
    settle(store);
    fixture.raw().exec("INSERT INTO link_shortcuts (link_path, link_id, link_type, key_code, flags) VALUES "
                       "('/gone', NULL, 1, 3, 0), ('/net/hung', NULL, 1, 4, 0), ('/after', NULL, 1, 5, 0);");
    // Shared with the look, which may outlive the test's scope.
    struct Volume {
        // Guards answering. The hanging flag is atomic instead, because the test thread reads it
        // without the lock.
        std::mutex mutex;
        std::condition_variable answers;
        bool answering = false;
        std::atomic<bool> hanging = false;
    };
    const auto volume = std::make_shared<Volume>();
    // The look holds its own share of the volume, so a copy still running after the clean-up has
    // given up does not touch freed memory.
    const auto look = [volume](const QString& path) {
        if (path == "/net/hung") {
            volume->hanging = true;
            std::unique_lock lock(volume->mutex);
            // The limit keeps a forgotten look from waiting forever. It has to stay well above the
            // clean-up's own bound, or hanging would already be false when it is checked after the
            // join.
            volume->answers.wait_for(lock, std::chrono::seconds(30), [&] { return volume->answering; });
            volume->hanging = false;
        }
        return path != "/net/hung";
    };
    std::optional<LauncherOrphans> removed;
    // The clean-up blocks its caller, so it runs on a thread of its own while this one writes. The
    // result may be read only after the join.
    std::thread cleanUp([&] { removed = store.removeLauncherOrphans(look); });
    // Waits until the look is really stuck; otherwise the write below might finish before the two
    // overlap.
    while (!volume->hanging)
        std::this_thread::yield();

    store.addPanel("Home");
    EXPECT_TRUE(volume->hanging) << "the write waited for the look";
    cleanUp.join();
    EXPECT_TRUE(volume->hanging) << "the clean-up waited for the look";
    ASSERT_TRUE(removed.has_value());
    // Only /gone was judged in time. The look would call /after gone as well, but it comes behind
    // the hung target, and a shortcut without an answer is kept.
    EXPECT_EQ(removed->shortcutIds.size(), 1);
    EXPECT_EQ(fixture.raw().column("SELECT link_path FROM link_shortcuts ORDER BY id"),
              (QStringList{"/net/hung", "/after"}));
    {
        // Setting the flag under the lock keeps the look from missing the wake-up between its
        // check and its wait. This lets a leftover look end now instead of after 30 seconds.
        std::lock_guard lock(volume->mutex);
        volume->answering = true;
    }
    volume->answers.notify_all();
}

// A file name goes into the store as the bytes the file system spells it with and comes back
// the same, also when it is not UTF-8; a UTF-8 name is stored as the UTF-8 text it always was.
TEST(StoreLinks, FileNamesAreStoredAsTheirBytesAndReadBackAlike) {
    // The first name is valid UTF-8 and the second has a lone E9 byte, which is not. The third
    // mixes a stray 80 byte with a literal %41, which must come back as those three characters and
    // not as the letter A.
    const QByteArray names[] = {"/files/caf\xc3\xa9.txt", "/files/caf\xe9.txt", "/files/\x80 50%41.txt"};
    StoreFixture fixture;
    {
        auto& store = fixture.open();
        int order = 0;
        for (const QByteArray& name : names)
            store.insertFileLink(filenames::fromBytes(name), 1, order++);
        settle(store);
        fixture.close();
    }
    QStringList hex;
    // SQLite's hex() writes capital letters and toHex() small ones, hence toUpper. Comparing hex
    // also keeps any text decoding out of the check.
    for (const QByteArray& name : names)
        hex << QString::fromLatin1(name.toHex().toUpper());
    EXPECT_EQ(fixture.raw().column("SELECT hex(path) FROM links ORDER BY order_index"), hex);

    // The store is opened afresh so that the names are read from the file and not from a list
    // still in memory.
    auto& store = fixture.open();
    store.loadLinks();
    settle(store);
    for (const QByteArray& name : names) {
        const auto link = linkByPath(store, filenames::fromBytes(name));
        ASSERT_TRUE(link.has_value()) << name.toHex().constData();
        EXPECT_EQ(filenames::toBytes(link->path), name);
        EXPECT_EQ(link->linkType, LinkType::file);
    }
}
