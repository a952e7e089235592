/*
 * Adds, moves, edits and removes links through the data model and checks both its records in
 * memory and the rows in the database. A model call can change a record at once, while the row,
 * and any name or icon a worker has to bring, follows later. The tests therefore drain the store,
 * the workers and the event loop with settle(), settleAll() or waitUntil() before reading rows
 * through RawDb. Failures are provoked with SQL triggers in the same database, and messages to the
 * user are collected in notices. Favicon fetches are replaced by hooks, some of which block until
 * the test lets them answer.
 */
#include "LauncherDataFixture.h"

#include "Launcher/Data/BlockingWork.h"
#include "Launcher/Data/LinkOrdering.h"
#include "Store/DatabaseManager.h"

#include <QBuffer>
#include <QThread>

#include <algorithm>
#include <atomic>

using namespace vl;
using namespace vl::test;

namespace {

// Gives each test two fresh panels, so that links can be moved from one to the other and index
// counting starts from an empty panel.
class LinkOperations : public LauncherDataFixture {
protected:
    void SetUp() override {
        LauncherDataFixture::SetUp();
        panel = addPanel("Work");
        other = addPanel("Other");
    }

    // Adds folder links a, b, c... to a panel and waits until each has its row id.
    QStringList addFolders(qint64 panelId, const QStringList& names) {
        QStringList paths;
        for (const QString& name : names) {
            paths << makeFolder(name);
            model->addFolderLink(paths.last(), panelId);
        }
        // A record without a positive id has no row yet, so the wait goes on until each path has
        // one. EXPECT is used because a fatal gtest assertion cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(waitUntil([&] {
            settleAll();
            for (const QString& path : paths)
                if (!model->link(path) || model->link(path)->id <= 0) return false;
            return true;
        }));
        return paths;
    }

    // Reads the model's memory only, in the order the model lists the links; compare with
    // storedOrder() for the row.
    QList<qint64> orders(qint64 panelId) {
        QList<qint64> result;
        for (const LinkData& link : model->linksInPanel(panelId))
            result << link.orderIndex;
        return result;
    }

    // Reads the row directly, past the model, so a missing write shows even when the record looks
    // right. Pending store work has to be settled first, or the old value is returned.
    qint64 storedOrder(const QString& path) {
        return RawDb(storeFixture.path())
            .number(
                QString("SELECT order_index FROM links WHERE path = '%1'").arg(path).toUtf8().constData());
    }

    qint64 panel = 0;
    qint64 other = 0;
};

// A small icon, as a fetch brings it.
QByteArray bluePng() {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray png;
    // The buffer writes straight into png. The format is named in save() because a buffer has no
    // file suffix to take it from.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

TEST_F(LinkOperations, AddedLinksTakeTheNextOrderIndexAndTheirRowId) {
    const QStringList paths = addFolders(panel, {"A", "B"});
    // Numbering by adding starts at 1 in an empty panel, not at 0.
    EXPECT_EQ(record(paths[0]).orderIndex, 1);
    EXPECT_EQ(record(paths[1]).orderIndex, 2);
    EXPECT_EQ(storedOrder(paths[1]), 2);
    EXPECT_EQ(record(paths[0]).name, "A");
    // Must be checked before the clock moves: the mark is timed, and advancing by 0.2 is enough to
    // end it.
    EXPECT_TRUE(model->newlyAddedLinks().contains(paths[0]));
    clock->advance(0.2);
    EXPECT_TRUE(model->newlyAddedLinks().isEmpty());

    const QString report = makeFile("report.pdf");
    // The requested index 7 is stored as given although the panel ends at 2, so gaps in the
    // numbering are allowed.
    model->insertFileLink(report, panel, 7);
    settleAll();
    EXPECT_EQ(record(report).name, "report");
    EXPECT_EQ(storedOrder(report), 7);
    // Adding goes after the highest index, not after the number of links: three links with 1, 2
    // and 7 give 8, not 4.
    model->addFileLink(makeFile("next.txt"), panel);
    settleAll();
    EXPECT_EQ(storedOrder(dir.filePath("files/next.txt")), 8);
}

TEST_F(LinkOperations, AddingAPathThatIsAlreadyALinkKeepsItAndSaysSo) {
    const QString path = addFolders(panel, {"A"}).first();
    const qint64 id = record(path).id;
    // The shortcut is there to show that adding the path again keeps what was attached to the
    // link.
    model->updateLinkShortcut(path, id, quint16(3), quint64(0x100000), LinkType::folder);
    settleAll();
    model->addFolderLink(path, other);
    settleAll();
    EXPECT_EQ(record(path).id, id);
    // The existing link moves to the panel it was added to; its id stays, and there is still a
    // single row at the end.
    EXPECT_EQ(record(path).panelId, other);
    ASSERT_TRUE(record(path).shortcut.has_value());
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(RawDb(storeFixture.path()).number("SELECT COUNT(*) FROM links"), 1);
}

TEST_F(LinkOperations, AFailedInsertLeavesNoRecordAndIsReported) {
    // The trigger lives in the database itself, so it also stops the inserts that the store makes
    // over its own connection.
    RawDb(storeFixture.path())
        .exec("CREATE TRIGGER refuse BEFORE INSERT ON links BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QString path = makeFolder("Refused");
    model->addFolderLink(path, panel);
    // The notice is the sign that the failure has come back from the store; only then is the
    // missing record meaningful.
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return !notices.isEmpty();
    }));
    EXPECT_FALSE(model->link(path).has_value());
}

TEST_F(LinkOperations, ANewApplicationIsNamedOnAWorkerAndInsertedWhenTheNameIsBack) {
    struct Case {
        const char* label;
        QByteArray entry;
        bool dropped;    // through a drop on a tile, else added
        bool knownFirst; // already in the apps list, under an older name
        bool storeRefuses;
        QString name; // expected; empty when refused
    };
    // The two entries differ only in the Name line. Without it the expected name is the entry's
    // file name.
    const QByteArray named = "[Desktop Entry]\nType=Application\nName=Editor\nExec=e\n";
    const QByteArray unnamed = "[Desktop Entry]\nType=Application\nExec=e\n";
    // The expected names "app1" and "app5" come from the position of the case in this list, so
    // inserting a row further up changes what they must be.
    const QList<Case> cases{
        {"added", named, false, false, false, "Editor"},
        {"added, no Name", unnamed, false, false, false, "app1"},
        {"added from the apps list", named, false, true, false, "Listed"},
        {"added, store refuses", named, false, false, true, {}},
        {"dropped", named, true, false, false, "Editor"},
        {"dropped, no Name", unnamed, true, false, false, "app5"},
        {"dropped, store refuses", named, true, false, true, {}},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        // Each case gets its own panel, so index 1 is free each time and cases do not shift one
        // another's links.
        const qint64 target = addPanel(QString("Case %1").arg(i));
        const QString id = QString("app%1").arg(i); // the entry's file name, so also its name without Name
        const QString app =
            writeEntry(id, c.knownFirst ? QByteArray(named).replace("Editor", "Listed") : c.entry);
        // The application is listed under "Listed" first and its file is then rewritten with
        // "Editor". Expecting "Listed" at the end shows that a known application keeps its name
        // and is not read again for the insert.
        if (c.knownFirst) {
            model->updateAppsList({app});
            settleAll();
            ASSERT_EQ(record(app).name, "Listed");
            writeEntry(id, c.entry); // renamed since; the listed name stays
        }
        if (c.storeRefuses)
            RawDb(storeFixture.path())
                .exec(
                    "CREATE TRIGGER refuse BEFORE INSERT ON links BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // Cleared because the wait below ends on any notice, and one left from an earlier step
        // would end it too soon.
        notices.clear();
        // The count is compared after the insert, so a blocking read done on the main thread in
        // between shows as a difference.
        const int onMainBefore = blockingwork::countOnMainThread();
        // The two ways in must behave alike apart from the failure notice: a drop hands over rows,
        // the other call a single path.
        if (c.dropped)
            model->insertLinksAt({NewLinkRow{app, LinkType::application}}, target, 1);
        else
            model->insertApplicationLink(app, target, 1);
        // Nothing is read here: an application the model did not know waits for its name.
        EXPECT_EQ(model->link(app).has_value(), c.knownFirst);
        // Ends on a notice or on a stored link in the target panel. The panel has to be part of
        // the condition, because an application from the apps list has a record before the insert
        // is done.
        ASSERT_TRUE(waitUntil([&] {
            settleAll();
            return !notices.isEmpty() ||
                   (model->link(app) && model->link(app)->id > 0 && model->link(app)->panelId == target);
        }));
        EXPECT_EQ(blockingwork::countOnMainThread(), onMainBefore) << "an entry read on the interface thread";
        if (c.storeRefuses) {
            // Removed before the next case, which would otherwise have its insert refused as well.
            RawDb(storeFixture.path()).exec("DROP TRIGGER refuse");
            ASSERT_EQ(notices.size(), 1);
            // A refused drop is reported with the entry's file name, a refused single insert with
            // the name read from the entry.
            EXPECT_TRUE(notices[0].contains(c.dropped ? id : QString("Editor"))) << notices[0].toStdString();
            EXPECT_FALSE(model->link(app).has_value());
            continue;
        }
        EXPECT_EQ(record(app).name, c.name);
        EXPECT_EQ(record(app).orderIndex, 1);
        EXPECT_EQ(storedOrder(app), 1);
        EXPECT_TRUE(model->newlyAddedLinks().contains(app));
        EXPECT_EQ(notices.size(), 0);
    }
}

TEST_F(LinkOperations, InsertingShiftsTheFollowingLinksInModelAndStore) {
    const QStringList paths = addFolders(panel, {"A", "B", "C"}); // 1, 2, 3
    const QString moved = addFolders(other, {"M"}).first();
    // M takes index 2, so B goes from 2 to 3 and C from 3 to 4, while A stays at 1. The records
    // show this before the store has run; the rows are checked after settling.
    model->moveLink(moved, panel, 2, false);
    EXPECT_EQ(record(moved).orderIndex, 2); // at once
    EXPECT_EQ(record(paths[1]).orderIndex, 3);
    settleAll();
    EXPECT_EQ(storedOrder(paths[0]), 1);
    EXPECT_EQ(storedOrder(paths[1]), 3);
    EXPECT_EQ(storedOrder(paths[2]), 4);
    EXPECT_EQ(storedOrder(moved), 2);
    EXPECT_EQ(record(moved).panelId, panel);
}

TEST_F(LinkOperations, AppendingAnAppsListApplicationStoresItAtTheEndAndMarksIt) {
    const QString app = writeEntry("editor", "[Desktop Entry]\nType=Application\nName=Editor\nExec=e\n");
    model->updateAppsList({app});
    settleAll();
    // Panel -1 marks an application that is only in the apps list; it has no row in links.
    ASSERT_EQ(record(app).panelId, -1);
    // The last argument asks for the end of the panel, so the 0 is not used as a position: in the
    // empty panel the link gets index 1.
    model->moveLink(app, other, 0, true);
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return record(app).panelId == other && record(app).id > 0;
    }));
    EXPECT_EQ(record(app).orderIndex, 1);
    EXPECT_TRUE(model->newlyAddedLinks().contains(app));

    // Moving back to the apps list deletes the row but keeps the record, again with panel -1.
    model->moveLink(app, DataManager::APPS_PANEL_ID, 0, false);
    settleAll();
    EXPECT_EQ(record(app).panelId, -1);
    EXPECT_EQ(RawDb(storeFixture.path()).number("SELECT COUNT(*) FROM links"), 0);
}

TEST_F(LinkOperations, ReorderRenumbersThePanelAndIgnoresBadPositions) {
    const QStringList paths = addFolders(panel, {"A", "B", "C"});
    // Positions count from 0. Moving A from 0 to 2 gives B, C, A, and the whole panel is
    // renumbered from 0: B 0, C 1, A 2, where adding had given 1, 2, 3.
    model->reorderLink(panel, 0, 2);
    EXPECT_EQ(record(paths[0]).orderIndex, 2);
    EXPECT_EQ(record(paths[1]).orderIndex, 0);
    // Settling the store is enough here, since the records were already right before any event was
    // handled.
    settle(*store);
    EXPECT_EQ(storedOrder(paths[0]), 2);
    EXPECT_EQ(storedOrder(paths[2]), 1);
    // Position 5 is past the end of three links, so the call changes nothing.
    model->reorderLink(panel, 0, 5);
    EXPECT_EQ(orders(panel), (QList<qint64>{0, 1, 2}));
    model->reorderLink(DataManager::APPS_PANEL_ID, 0, 1); // the apps list has no manual order
}

TEST(LinkOrdering, AppsListOrderIsTotalWhateverTheStartingOrder) {
    auto make = [](QString path, QString name, LinkType type) {
        LinkData r;
        r.path = path;
        r.name = name;
        r.linkType = type;
        return r;
    };
    // Applications come first even though "aaa" sorts before "alpha". The names "alpha" and
    // "Alpha" differ only in case and must still come out in one fixed order.
    QList<LinkData> records{make("/w", "aaa", LinkType::web), make("/b", "beta", LinkType::application),
                            make("/f", "aaa", LinkType::folder), make("/a2", "alpha", LinkType::application),
                            make("/a1", "Alpha", LinkType::application)};
    // Each rotation starts the same five records in another order. Equal results mean the
    // comparison leaves no tie for the starting order to decide.
    for (int start = 0; start < records.size(); ++start) {
        QList<LinkData> list = records;
        std::rotate(list.begin(), list.begin() + start, list.end());
        linkordering::sort(list, linkordering::appsListLess);
        QStringList paths;
        for (const LinkData& r : list)
            paths << r.path;
        EXPECT_EQ(paths, (QStringList{"/a1", "/a2", "/b", "/f", "/w"}));
    }
    // A sort comparison must be strict: no record may come before itself.
    for (const LinkData& r : records)
        EXPECT_FALSE(linkordering::appsListLess(r, r));
}

TEST_F(LinkOperations, RemovingLinksFollowsTheirKind) {
    const QStringList folders = addFolders(panel, {"Keep", "Replaced"});
    // A shortcut is attached so that its row can be seen to disappear together with the link.
    model->updateLinkShortcut(folders[1], std::nullopt, quint16(4), quint64(0x100000), LinkType::folder);
    settleAll();
    // The folder was replaced by a file: removed as missing, shortcut gone.
    QDir(folders[1]).removeRecursively();
    writeFile(folders[1], "now a file");
    model->removeLink(folders[1]);
    settleAll();
    EXPECT_FALSE(model->link(folders[1]).has_value());
    EXPECT_EQ(RawDb(storeFixture.path()).number("SELECT COUNT(*) FROM link_shortcuts"), 0);

    const QString app = writeEntry("editor", "[Desktop Entry]\nType=Application\nName=Editor\nExec=e\n");
    model->insertApplicationLink(app, panel, 5);
    settleAll();
    // The mode decides what removal means for an application: in settings mode it returns to the
    // apps list, and its row in links is deleted, as the final count of 0 shows.
    model->setLauncherMode(LauncherMode::settings);
    model->removeLink(app);
    settleAll();
    EXPECT_EQ(record(app).panelId, -1); // back to the apps list in panel editing
    model->setLauncherMode(LauncherMode::launcher);
    model->removeLink(folders[0]);
    settleAll();
    EXPECT_FALSE(model->link(folders[0]).has_value());
    EXPECT_EQ(RawDb(storeFixture.path()).number("SELECT COUNT(*) FROM links"), 0);
}

TEST_F(LinkOperations, RemovingAPanelReturnsItsApplicationsAndDropsTheRest) {
    // One application goes into the sub panel and one into its parent, so removing the parent has
    // to clear both levels.
    const qint64 sub = store->addSubPanel("Sub", panel);
    store->loadPanels();
    settle(*store);
    const QString app = writeEntry("editor", "[Desktop Entry]\nType=Application\nName=Editor\nExec=e\n");
    const QString goneApp = writeEntry("gone", "[Desktop Entry]\nType=Application\nName=Gone\nExec=g\n");
    model->insertApplicationLink(app, sub, 1);
    model->insertApplicationLink(goneApp, panel, 1);
    const QString folder = addFolders(panel, {"F"}).first();
    settleAll();
    // The entry file is deleted before the panel is removed. With no file left there is no
    // application to return, so this record is dropped, while the other goes back to the apps
    // list.
    QFile::remove(goneApp);
    model->removePanel(panel);
    // Waits for both outcomes, the folder gone and the application back, since they need not
    // arrive in the same round.
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return !model->link(folder) && model->link(app) && model->link(app)->panelId == -1;
    }));
    EXPECT_FALSE(model->link(goneApp).has_value());
    EXPECT_EQ(RawDb(storeFixture.path()).number("SELECT COUNT(*) FROM links"), 0);
}

TEST_F(LinkOperations, WebLinksFetchTheirIconOnlyWhenNoneWasGiven) {
    const QByteArray png = bluePng();
    bool completed = false;
    model->addWebLink("https://given.test", "Given", panel, false, false, png,
                      [&](bool stored) { completed = stored; });
    // Any fetch started by mistake would have finished by now, so the empty list below really
    // means that none was made.
    model->waitForWorkers();
    settleAll();
    EXPECT_TRUE(completed);
    EXPECT_TRUE(fetched.isEmpty());
    EXPECT_FALSE(record("https://given.test").icon.isNull());
    EXPECT_GT(record("https://given.test").id, 0);

    // Sets what the fixture's fetch hook returns from here on.
    faviconAnswer = png;
    model->addWebLink("https://fetch.test", "Fetch", panel, false, false, std::nullopt);
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return model->link("https://fetch.test") && !model->link("https://fetch.test")->icon.isNull();
    }));
    EXPECT_EQ(fetched, QStringList{"https://fetch.test"});
    // One icon row is the given icon, the other the fetched one.
    EXPECT_EQ(RawDb(storeFixture.path()).number("SELECT COUNT(*) FROM link_icons"), 2);

    // Same address: no fetch; a new address with the icon untouched: fetch again.
    model->updateWebLink(record("https://fetch.test"), "https://fetch.test", "Renamed", false, false, png);
    settleAll();
    EXPECT_EQ(fetched.size(), 1);
    EXPECT_EQ(record("https://fetch.test").title, "Renamed");
    model->updateWebLink(record("https://fetch.test"), "https://moved.test", "Moved", false, false, png);
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return model->link("https://moved.test").has_value();
    }));
    EXPECT_EQ(fetched.last(), "https://moved.test");
    // Changing the address renames the link and leaves no copy under the old one.
    EXPECT_FALSE(model->link("https://fetch.test").has_value());

    // An optional tells a callback that did not run (empty) from one that reported failure
    // (false).
    std::optional<bool> storedForMissing;
    LinkData ghost;
    ghost.path = "https://ghost.test";
    model->updateWebLink(ghost, "https://ghost.test", "G", false, false, std::nullopt,
                         [&](bool stored) { storedForMissing = stored; });
    settleAll();
    EXPECT_EQ(storedForMissing, std::optional<bool>(false)) << "a link the store lacks is no save";
    EXPECT_FALSE(model->link("https://ghost.test").has_value());
}

TEST_F(LinkOperations, AWebLinkMovedOntoAnAddressAnotherLinkHoldsLeavesBothRecordsAlone) {
    // Both links get their icon bytes up front, so no fetch is needed to add them.
    model->addWebLink("https://mine.test", "Mine", panel, false, false, QByteArray("mine"));
    model->addWebLink("https://taken.test", "Taken", panel, true, false, QByteArray("taken"));
    settleAll();
    std::optional<bool> completed;
    // The edit would change the title and both flags. Comparing the titles and useProxy afterwards
    // shows that neither record took any part of it.
    model->updateWebLink(record("https://mine.test"), "https://taken.test", "Renamed", false, true,
                         QByteArray("mine"), [&](bool stored) { completed = stored; });
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return completed.has_value();
    }));
    EXPECT_FALSE(*completed) << "the refused edit was reported as stored";
    EXPECT_EQ(record("https://mine.test").title, "Mine");
    EXPECT_EQ(record("https://taken.test").title, "Taken");
    EXPECT_TRUE(record("https://taken.test").useProxy);
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(LinkOperations, AttributeUpdatesWriteTheRowAndMirrorTheRecord) {
    const QString path = addFolders(panel, {"A"}).first();
    model->updateLinkTitle(path, QString("Custom"));
    EXPECT_EQ(record(path).displayName(), "Custom");
    model->updateLinkVisibility(path, false);
    EXPECT_FALSE(record(path).isVisible); // at once
    // The record was already checked above, so only the store has to run before its row is read.
    settle(*store);
    EXPECT_EQ(RawDb(storeFixture.path()).number("SELECT is_visible FROM links"), 0);
    // An unknown path must touch no row; the valid call after it gives the 1.5 read below.
    model->updateLinkZoom("/not/a/link", 2.0);
    model->updateLinkZoom(path, 1.5);
    settleAll();
    EXPECT_EQ(RawDb(storeFixture.path()).text("SELECT zoom FROM links"), "1.5");
    // The later visibility and zoom updates leave the custom title alone, so each update writes
    // its own attribute.
    EXPECT_EQ(record(path).title, "Custom");
    // No title is stored as NULL, which text() gives back as an empty optional.
    model->updateLinkTitle(path, std::nullopt);
    settleAll();
    EXPECT_EQ(RawDb(storeFixture.path()).text("SELECT title FROM links"), std::nullopt);

    QStringList keepAlive;
    model->hooks().setBrowserKeepAlive = [&](const QString& url, bool on) {
        keepAlive << url + (on ? "+" : "-");
    };
    model->updateLinkKeepAlive("https://removed.test", true); // the window follows even without a record
    settleAll();
    EXPECT_EQ(keepAlive, QStringList{"https://removed.test+"});
}

TEST_F(LinkOperations, BareKeyShortcutsAreRefused) {
    const QString path = addFolders(panel, {"A"}).first();
    // Key code 0 is a real key, so it must not be taken for "no shortcut"; the refusal comes from
    // the missing modifier.
    model->updateLinkShortcut(path, std::nullopt, quint16(0), quint64(0), LinkType::folder); // bare "A"
    settleAll();
    EXPECT_FALSE(record(path).shortcut.has_value());
    EXPECT_EQ(notices.size(), 1);
    // The same flags of 0 are accepted with a function key, and no record of the refusal above
    // gets in the way.
    model->updateLinkShortcut(path, std::nullopt, quint16(122), quint64(0), LinkType::folder); // F1 alone
    settleAll();
    ASSERT_TRUE(record(path).shortcut.has_value());
    EXPECT_EQ(record(path).shortcut->keyCode, 122);
}

// The link is stored when the user confirms it, its icon when the fetch answers: a quit or a
// reset while the fetch hangs keeps the link, and no icon is written after a reset.
TEST_F(LinkOperations, AWebLinkIsStoredWhenConfirmedAndItsIconWhenItComes) {
    const QByteArray png = bluePng();
    // Atomic because the test sets the flag on the main thread while the hook reads it on a
    // worker.
    std::atomic<bool> answer{false};
    std::atomic<int> fetches{0};
    model->hooks().fetchFavicon = [&](const QString&, bool) -> std::optional<QByteArray> {
        // Counted on entry, before the wait, so a test can tell that a fetch has begun while it
        // still hangs.
        ++fetches;
        while (!answer.load())
            QThread::msleep(5); // a server that has not answered yet
        return png;
    };
    // Counts rows for one address. Icon rows are keyed by link id and hold no path, so they are
    // found through a join with links.
    const auto stored = [&](const QString& url, const char* table) {
        const QString query = QString(table) == QLatin1String("links")
                                  ? "SELECT COUNT(*) FROM links WHERE path = '" + url + "'"
                                  : "SELECT COUNT(*) FROM link_icons JOIN links ON links.id = link_id "
                                    "WHERE path = '" +
                                        url + "'";
        return RawDb(storeFixture.path()).number(query.toUtf8().constData());
    };

    // The store and the main thread run out; the worker stays in its fetch.
    const auto settleAllButTheFetch = [&] {
        // Several rounds, because a store answer delivered to the main thread can queue another
        // store write.
        for (int round = 0; round < 6; ++round) {
            settle(*store);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };

    bool completed = false;
    model->addWebLink("https://slow.test", "Slow", panel, false, false, std::nullopt,
                      [&](bool committed) { completed = committed; });
    settleAllButTheFetch();
    EXPECT_TRUE(completed) << "the caller waited for the fetch";
    EXPECT_EQ(stored("https://slow.test", "links"), 1);
    // The link row is there while the fetch hangs and the icon row is not, which shows the two are
    // written separately.
    EXPECT_EQ(stored("https://slow.test", "link_icons"), 0);
    ASSERT_TRUE(model->link("https://slow.test"));
    EXPECT_TRUE(model->link("https://slow.test")->icon.isNull());
    answer = true;
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return model->link("https://slow.test") && !model->link("https://slow.test")->icon.isNull();
    }));
    EXPECT_EQ(stored("https://slow.test", "link_icons"), 1);

    answer = false;
    model->addWebLink("https://reset.test", "Reset", panel, false, false, std::nullopt);
    // Waits until the second fetch has really begun; otherwise the reset could come before it and
    // the late answer would not be tried.
    ASSERT_TRUE(waitUntil([&] { return fetches.load() == 2; }));
    settleAllButTheFetch();
    model->reset(); // the launcher stopped while the favicon was fetched
    // Released only after the reset, so the icon arrives at a model that no longer wants it. It
    // also ends the worker's waiting loop.
    answer = true;
    settleAll();
    EXPECT_EQ(stored("https://reset.test", "links"), 1);
    EXPECT_EQ(stored("https://reset.test", "link_icons"), 0);
}

// An edited address is stored when the user confirms it and keeps the old icon until the new
// page's icon comes, which then replaces it; a quit or a reset during that fetch keeps the edit,
// and an icon the user chose meanwhile is never replaced by the fetched one.
TEST_F(LinkOperations, AnEditedWebLinkIsStoredWhenConfirmedAndItsNewIconWhenItComes) {
    // The old icon is blue and 8 by 8, the fetched one red and 16 by 16, so their bytes differ and
    // a comparison tells which one is stored.
    const QByteArray old = bluePng();
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray fetchedPng;
    {
        // The inner block closes the buffer before fetchedPng is used.
        QBuffer buffer(&fetchedPng);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
    }
    std::atomic<bool> answer{false};
    std::atomic<int> fetches{0};
    model->hooks().fetchFavicon = [&](const QString&, bool) -> std::optional<QByteArray> {
        ++fetches;
        while (!answer.load())
            QThread::msleep(5);
        return fetchedPng;
    };
    // SQLite's hex() gives capital letters, so the expected bytes are compared as
    // toHex().toUpper().
    const auto storedIcon = [&](const QString& url) {
        return RawDb(storeFixture.path())
            .text(("SELECT hex(link_icons.icon) FROM link_icons JOIN links ON links.id = link_id WHERE path "
                   "= '" +
                   url + "'")
                      .toUtf8()
                      .constData());
    };
    const auto settleAllButTheFetch = [&] {
        for (int round = 0; round < 6; ++round) {
            settle(*store);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    model->addWebLink("https://kept.test", "Kept", panel, false, false, old);
    model->waitForWorkers();
    settleAll();

    std::optional<bool> completed;
    // The icon passed in equals the one the link has, so it counts as untouched, and the new
    // address starts a fetch.
    model->updateWebLink(record("https://kept.test"), "https://moved.test", "Moved", false, false, old,
                         [&](bool stored) { completed = stored; });
    settleAllButTheFetch();
    ASSERT_TRUE(waitUntil([&] { return fetches.load() == 1; }));
    EXPECT_EQ(completed, std::optional<bool>(true)) << "the caller waited for the fetch";
    EXPECT_EQ(RawDb(storeFixture.path()).text("SELECT title FROM links WHERE path = 'https://moved.test'"),
              "Moved");
    // The old icon moves with the link to its new address and stays in its row until the fetch
    // answers.
    EXPECT_EQ(storedIcon("https://moved.test"), QString::fromLatin1(old.toHex().toUpper()));
    ASSERT_TRUE(model->link("https://moved.test"));
    EXPECT_EQ(record("https://moved.test").iconData, old) << "the old icon is shown until the new one comes";
    answer = true;
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return record("https://moved.test").iconData == fetchedPng;
    }));
    EXPECT_EQ(storedIcon("https://moved.test"), QString::fromLatin1(fetchedPng.toHex().toUpper()));

    // A reset during the fetch keeps the edit; nothing is written after it.
    answer = false;
    // Still true from the first edit; cleared so that the later check speaks for this one.
    completed.reset();
    model->updateWebLink(record("https://moved.test"), "https://again.test", "Again", false, false,
                         fetchedPng, [&](bool stored) { completed = stored; });
    ASSERT_TRUE(waitUntil([&] { return fetches.load() == 2; }));
    settleAllButTheFetch();
    // By now the edit is stored and only the fetch is open, so the reset can affect nothing but
    // the icon.
    model->reset();
    answer = true;
    model->waitForWorkers();
    settleAll();
    EXPECT_EQ(completed, std::optional<bool>(true));
    EXPECT_EQ(
        RawDb(storeFixture.path()).number("SELECT COUNT(*) FROM links WHERE path = 'https://again.test'"), 1);
    EXPECT_EQ(storedIcon("https://again.test"), QString::fromLatin1(fetchedPng.toHex().toUpper()));

    // An icon chosen while the new address's icon is fetched stays.
    model->loadData();
    // The model was reset, so the link has to come back from the store before it can be edited
    // again.
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return model->link("https://again.test").has_value();
    }));
    answer = false;
    model->updateWebLink(record("https://again.test"), "https://third.test", "Third", false, false,
                         record("https://again.test").iconData);
    ASSERT_TRUE(waitUntil([&] { return fetches.load() == 3; }));
    settleAllButTheFetch();
    // The address is the same but the icon differs from the current one, which makes it the user's
    // choice. The fetch for this address is still waiting at this point.
    model->updateWebLink(record("https://third.test"), "https://third.test", "Third", false, false, old);
    settleAllButTheFetch();
    // The fetched icon arrives after the chosen one, and both the row and the record must still
    // hold the chosen bytes.
    answer = true;
    model->waitForWorkers();
    settleAll();
    EXPECT_EQ(storedIcon("https://third.test"), QString::fromLatin1(old.toHex().toUpper()));
    EXPECT_EQ(record("https://third.test").iconData, old);
}

TEST_F(LinkOperations, WebLinksFetchedAtTheSameTimeTakeTheirOwnOrderIndex) {
    // The two adds follow each other without settling in between, so the second has to take its
    // index while the first may not be stored yet.
    model->addWebLink("https://one.test", "One", panel, false, false, std::nullopt);
    model->addWebLink("https://two.test", "Two", panel, false, false, std::nullopt);
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return model->link("https://one.test") && model->link("https://two.test");
    }));
    EXPECT_NE(record("https://one.test").orderIndex, record("https://two.test").orderIndex);
    EXPECT_NE(storedOrder("https://one.test"), storedOrder("https://two.test"));
}

TEST_F(LinkOperations, AStoreThatRefusesAMoveOrAReAddLeavesTheModelAsItWasAndSaysSo) {
    const QStringList paths = addFolders(panel, {"A", "B"}); // 1, 2
    const QString moved = addFolders(other, {"M"}).first();
    // Copies taken before the refused calls, as the state the model has to return to.
    const LinkData movedBefore = record(moved);
    const LinkData aBefore = record(paths[0]);
    // Only updates are refused, and the trigger comes after the links are added. Moving a link and
    // adding an existing one again both change a row that is already there, so both fail.
    RawDb(storeFixture.path())
        .exec("CREATE TRIGGER refuse BEFORE UPDATE ON links BEGIN SELECT RAISE(ABORT, 'refused'); END");
    notices.clear();

    model->moveLink(moved, panel, 2, false);
    EXPECT_EQ(record(moved).panelId, panel); // at once, before the store answers
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return !notices.isEmpty();
    }));
    EXPECT_EQ(record(moved).panelId, other);
    EXPECT_EQ(record(moved).orderIndex, movedBefore.orderIndex);
    // The move had pushed B from 2 to 3 in memory, so undoing it has to restore the shifted
    // neighbours as well as the moved link.
    EXPECT_EQ(orders(panel), (QList<qint64>{1, 2}));
    EXPECT_EQ(storedOrder(paths[1]), 2);

    // Adding an existing link again: the store refuses the update, the link stays where it was.
    notices.clear();
    model->addFolderLink(paths[0], other);
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return notices.size() >= 2; // "already a link", then the failure
    }));
    ASSERT_TRUE(model->link(paths[0]).has_value());
    // A must be back in its first panel with its old index and id, not dropped as a link whose
    // first insert failed would be.
    EXPECT_EQ(record(paths[0]).panelId, aBefore.panelId);
    EXPECT_EQ(record(paths[0]).orderIndex, aBefore.orderIndex);
    EXPECT_EQ(record(paths[0]).id, aBefore.id);
}
