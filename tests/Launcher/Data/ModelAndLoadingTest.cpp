#include "LauncherDataFixture.h"

#include "Base/NotificationCenter.h"
#include "support/ResidentMemory.h"

#include <QBuffer>

using namespace vl;
using namespace vl::test;

namespace {

class ModelAndLoading : public LauncherDataFixture {
protected:
    // A link row written straight into the store (as an earlier run left it).
    void rawLink(const QString& path, qint64 panelId, int order, LinkType type) {
        RawDb raw(storeFixture.path());
        const QString sql =
            QString("INSERT INTO links (path, panel_id, order_index, link_type) VALUES ('%1', %2, %3, %4)")
                .arg(path)
                .arg(panelId)
                .arg(order)
                .arg(rawValue(type));
        ASSERT_TRUE(raw.exec(sql.toUtf8().constData())) << sql.toStdString();
    }
    qint64 count(const char* sql) { return RawDb(storeFixture.path()).number(sql); }
};

} // namespace

TEST_F(ModelAndLoading, ResetEmptiesTheModelAndKeepsTheViewFlags) {
    const qint64 panel = addPanel("Work");
    const QString folder = makeFolder("Docs");
    model->addFolderLink(folder, panel);
    settleAll();
    model->setDialogShowing(true);
    model->setContentOpacity(0.3);
    model->setLauncherMode(LauncherMode::search);

    model->reset();
    EXPECT_TRUE(model->linkData().isEmpty());
    EXPECT_EQ(model->launcherMode(), LauncherMode::launcher);
    EXPECT_EQ(model->contentOpacity(), 1.0);
    EXPECT_FALSE(model->isInitializing());
    EXPECT_FALSE(model->updateAppsListCompleted());
    EXPECT_TRUE(model->isDialogShowing());
    EXPECT_TRUE(model->newlyAddedLinks().contains(folder)); // the mark runs out on its own clock
}

TEST_F(ModelAndLoading, ResultsArrivingAfterAResetAreDropped) {
    const qint64 panel = addPanel("Work");
    rawLink(makeFolder("Docs"), panel, 1, LinkType::folder);
    model->loadData();
    model->reset(); // the launcher stopped while the load was under way
    settleAll();
    EXPECT_TRUE(model->linkData().isEmpty());
    EXPECT_FALSE(model->isInitializing());
}

TEST_F(ModelAndLoading, EnteringPanelEditingScansOnceAndLeavingDropsAppsListIcons) {
    const QString editor = writeEntry("editor", "[Desktop Entry]\nType=Application\nName=Editor\nExec=e\n");
    model->setLauncherMode(LauncherMode::settings);
    EXPECT_FALSE(model->updateAppsListCompleted());
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return model->updateAppsListCompleted() && !record(editor).icon.isNull();
    }));
    EXPECT_EQ(record(editor).panelId, DataManager::APPS_PANEL_ID);
    EXPECT_EQ(record(editor).name, "Editor");

    model->setLauncherMode(LauncherMode::settings); // same mode: nothing
    model->setLauncherMode(LauncherMode::launcher);
    settleAll();
    EXPECT_TRUE(record(editor).icon.isNull());
    EXPECT_TRUE(model->iconCacheInvalidated());
    EXPECT_TRUE(model->iconLoadingCancelled());

    model->setIconCacheInvalidated(false);
    model->setLauncherMode(LauncherMode::search);
    model->setLauncherMode(LauncherMode::launcher); // search -> launcher drops nothing
    settleAll();
    EXPECT_FALSE(model->iconCacheInvalidated());
}

TEST_F(ModelAndLoading, ThumbnailSettingChangeClearsFileIconsOnly) {
    const qint64 panel = addPanel("Work");
    const QString picture = dir.filePath("files/p.png");
    writeImage(picture, {20, 20});
    const QString folder = makeFolder("F");
    model->addFileLink(picture, panel);
    model->addFolderLink(folder, panel);
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return !record(picture).icon.isNull() && !record(folder).icon.isNull();
    }));
    NotificationCenter::shared().post("LauncherThumbnailsChanged");
    settleAll();
    EXPECT_TRUE(record(picture).icon.isNull());
    EXPECT_FALSE(record(folder).icon.isNull());
}

TEST_F(ModelAndLoading, LoadBuildsRecordsAndCleansOrphansInTheStore) {
    const qint64 panel = addPanel("Work");
    const QString folder = makeFolder("Docs");
    const QString file = makeFile("report.pdf");
    const QString app =
        writeEntry("editor", "[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Bearbeiter\nExec=e\n");
    rawLink(folder, panel, 1, LinkType::folder);
    rawLink(file, panel, 2, LinkType::file);
    rawLink(app, panel, 3, LinkType::application);
    rawLink(makeFolder("Orphan"), 999, 1, LinkType::folder);  // its panel is gone
    rawLink(makeFolder("AppsList"), -1, 0, LinkType::folder); // no row belongs to the apps list
    const QString goneTarget = dir.filePath("files/deleted.txt");
    const QString unmounted = "/media/not-mounted-volume/movie.mkv";
    RawDb raw(storeFixture.path());
    ASSERT_TRUE(raw.exec(QString("INSERT INTO link_shortcuts (link_path, key_code, flags, link_type) VALUES "
                                 "('%1', 1, 1048576, 2), ('%2', 2, 1048576, 2)")
                             .arg(goneTarget, unmounted)
                             .toUtf8()
                             .constData()));
    ASSERT_TRUE(raw.exec("INSERT INTO link_icons (link_id, icon) VALUES (4242, x'00')"));

    loadModel();
    EXPECT_EQ(record(folder).name, "Docs");
    EXPECT_EQ(record(file).name, "report");
    EXPECT_EQ(record(app).name, "Bearbeiter");
    EXPECT_FALSE(record(folder).icon.isNull());
    EXPECT_GT(record(file).id, 0);
    EXPECT_EQ(model->linkData().size(), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM links"), 3);
    // A missing target loses its shortcut; one on a volume that is not there now keeps it.
    EXPECT_EQ(raw.column("SELECT link_path FROM link_shortcuts"), QStringList{unmounted});
    EXPECT_EQ(count("SELECT COUNT(*) FROM link_icons"), 0);
}

// A stored icon far larger than any the app stores (200 MB, written by hand) is left unread by
// the load: its link shows without it, and memory does not grow with it. A normal icon loads.
TEST_F(ModelAndLoading, AnOversizedStoredIconIsNotLoaded) {
    constexpr qint64 mib = 1 << 20;
    const qint64 panel = addPanel("Web");
    rawLink("https://big.test/", panel, 1, LinkType::web);
    rawLink("https://small.test/", panel, 2, LinkType::web);
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    {
        RawDb raw(storeFixture.path());
        ASSERT_TRUE(raw.exec("INSERT INTO link_icons (link_id, icon) SELECT id, zeroblob(200 * 1024 * 1024) "
                             "FROM links WHERE path = 'https://big.test/'"));
        ASSERT_TRUE(raw.exec("INSERT INTO link_icons (link_id, icon) SELECT id, x'" + png.toHex() +
                             "' FROM links WHERE path = 'https://small.test/'"));
    }
    const qint64 before = residentBytes();
    const bool peakReset = resetPeakResident();
    loadModel();
    EXPECT_FALSE(record("https://big.test/").iconData.has_value());
    EXPECT_TRUE(record("https://big.test/").icon.isNull());
    EXPECT_EQ(record("https://small.test/").iconData, png);
    EXPECT_EQ(record("https://small.test/").icon.size(), QSize(32, 32));
#if !defined(__SANITIZE_ADDRESS__) // its quarantine keeps freed memory resident on purpose
    EXPECT_LT(residentBytes() - before, 32 * mib)
        << before / mib << " -> " << residentBytes() / mib << " MiB";
    if (peakReset) {
        EXPECT_LT(peakResidentBytes() - before, 32 * mib) << "peak " << peakResidentBytes() / mib;
    }
#else
    (void)before;
    (void)peakReset;
#endif
    // The stored row is left as it was.
    EXPECT_EQ(count("SELECT length(icon) FROM link_icons ORDER BY length(icon) DESC LIMIT 1"), 200 * mib);
}

TEST_F(ModelAndLoading, AFailedReadOrNoPanelsDeletesNothing) {
    const qint64 panel = addPanel("Work");
    rawLink(makeFolder("Docs"), panel, 1, LinkType::folder);
    rawLink(makeFolder("Elsewhere"), 999, 1, LinkType::folder);
    {
        RawDb raw(storeFixture.path());
        ASSERT_TRUE(raw.exec("ALTER TABLE panels RENAME TO panels_hidden")); // reads of panels now fail
    }
    loadModel();
    EXPECT_EQ(count("SELECT COUNT(*) FROM links"), 2);
    EXPECT_TRUE(model->linkData().isEmpty());
    EXPECT_FALSE(model->isInitializing());

    {
        RawDb raw(storeFixture.path());
        ASSERT_TRUE(raw.exec("ALTER TABLE panels_hidden RENAME TO panels"));
        ASSERT_TRUE(raw.exec("DELETE FROM panels"));
    }
    loadModel();
    EXPECT_EQ(count("SELECT COUNT(*) FROM links"), 2); // no panel list to judge against
}

TEST_F(ModelAndLoading, ApplicationsWithAShortcutInNoPanelJoinTheAppsList) {
    addPanel("Work");
    const QString app = writeEntry("term", "[Desktop Entry]\nType=Application\nName=Term\nExec=t\n");
    const QString folder = makeFolder("NoPanel");
    store->setLinkShortcut(app, std::nullopt, quint16(17), quint64(0x100000), LinkType::application);
    store->setLinkShortcut(folder, std::nullopt, quint16(18), quint64(0x100000), LinkType::folder);
    settle(*store);
    loadModel();
    const LinkData entry = record(app);
    EXPECT_EQ(entry.panelId, -1);
    EXPECT_EQ(entry.orderIndex, -1);
    ASSERT_TRUE(entry.shortcut.has_value());
    EXPECT_EQ(entry.shortcut->keyCode, 17);
    EXPECT_FALSE(model->link(folder).has_value());
}

TEST_F(ModelAndLoading, OrphanSubPanelGoesWithItsLinksAndItsApplicationsReturnToTheAppsList) {
    const qint64 panel = addPanel("Work");
    const qint64 sub = store->addSubPanel("Sub", panel);
    store->loadPanels();
    const QString app = writeEntry("editor", "[Desktop Entry]\nType=Application\nName=Editor\nExec=e\n");
    const QString folder = makeFolder("InSub");
    rawLink(app, sub, 1, LinkType::application);
    rawLink(folder, sub, 2, LinkType::folder);
    loadModel();
    ASSERT_EQ(record(folder).panelId, sub);
    {
        RawDb raw(storeFixture.path());
        ASSERT_TRUE(raw.exec(QString("DELETE FROM panels WHERE id = %1").arg(panel).toUtf8().constData()));
    }
    loadModel();
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return !model->link(folder) && model->link(app) && model->link(app)->panelId == -1;
    }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM panels"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM links"), 0);
}

// Two sub-panels that are each other's parents (a table mended by hand, a damaged file) once
// made every start recurse without end. They become main panels with their links, the user is
// told once, and a panel removed later takes its tree along without walking in circles.
TEST_F(ModelAndLoading, SubPanelsThatAreEachOthersParentsBecomeMainPanelsAndAreToldOnce) {
    const qint64 panel = addPanel("Work");
    {
        RawDb raw(storeFixture.path());
        ASSERT_TRUE(raw.exec("INSERT INTO panels (id, name, is_sub, parent_id, order_index) VALUES "
                             "(200, 'A', 1, 201, 6), (201, 'B', 1, 200, 7), (202, 'C', 1, 200, 1), "
                             "(300, 'Self', 1, 300, 8)"));
    }
    const QString inA = makeFolder("InA");
    const QString inC = makeFolder("InC");
    const QString inSelf = makeFolder("InSelf");
    rawLink(inA, 200, 1, LinkType::folder);
    rawLink(inC, 202, 1, LinkType::folder);
    rawLink(inSelf, 300, 1, LinkType::folder);
    loadModel();
    settleAll();

    EXPECT_EQ(
        count("SELECT COUNT(*) FROM panels WHERE id IN (200, 201, 300) AND is_sub = 0 AND parent_id IS NULL"),
        3);
    EXPECT_EQ(count("SELECT parent_id FROM panels WHERE id = 202"), 200)
        << "a sub-panel below the loop stays";
    for (const QString& path : {inA, inC, inSelf})
        EXPECT_TRUE(model->link(path).has_value()) << path.toStdString();
    QList<qint64> mainIds;
    for (const PanelTable& row : store->mainPanels())
        mainIds << row.id;
    EXPECT_EQ(mainIds, (QList<qint64>{panel, 200, 201, 300}));
    EXPECT_EQ(notices.size(), 1);

    // The loop is mended in the store; written again by an older copy, it is not told twice.
    {
        RawDb raw(storeFixture.path());
        ASSERT_TRUE(raw.exec("UPDATE panels SET is_sub = 1, parent_id = 201 WHERE id = 200"));
        ASSERT_TRUE(raw.exec("UPDATE panels SET is_sub = 1, parent_id = 200 WHERE id = 201"));
    }
    loadModel();
    settleAll();
    EXPECT_EQ(count("SELECT COUNT(*) FROM panels WHERE is_sub = 1"), 1);
    EXPECT_EQ(notices.size(), 1);

    model->removePanel(200);
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return !model->link(inA) && !model->link(inC);
    }));
    EXPECT_TRUE(model->link(inSelf).has_value());
}

TEST_F(ModelAndLoading, AppsListKeepsLinkedRecordsAndDropsOthersNotScanned) {
    const qint64 panel = addPanel("Work");
    const QString linked = writeEntry("linked", "[Desktop Entry]\nType=Application\nName=Linked\nExec=l\n");
    rawLink(linked, panel, 1, LinkType::application);
    loadModel();
    const QString scanned =
        writeEntry("scanned", "[Desktop Entry]\nType=Application\nName=Scanned\nExec=s\n");
    bool done = false;
    model->updateAppsList({scanned}, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return done;
    }));
    EXPECT_EQ(record(linked).panelId, panel);
    EXPECT_EQ(record(scanned).panelId, -1);
    model->updateAppsList({});
    settleAll();
    EXPECT_FALSE(model->link(scanned).has_value());
    EXPECT_TRUE(model->link(linked).has_value());
}

// The apps list is rescanned on a worker from a copy of the model taken when it starts; links
// removed, added or renamed while it runs must keep that change when its result comes in.
TEST_F(ModelAndLoading, ChangesMadeWhileTheAppsListIsRescannedAreKept) {
    const qint64 panel = addPanel("Work");
    const QString removed = makeFolder("Removed");
    const QString renamed = makeFolder("Renamed");
    model->addFolderLink(removed, panel);
    model->addFolderLink(renamed, panel);
    settleAll();
    loadModel();
    const QString scanned =
        writeEntry("scanned", "[Desktop Entry]\nType=Application\nName=Scanned\nExec=s\n");

    model->updateAppsList({scanned});
    const QString added = makeFolder("Added");
    model->removeLink(removed);
    model->addFolderLink(added, panel);
    model->updateLinkTitle(renamed, QString("Named"));
    settleAll();

    EXPECT_FALSE(model->link(removed).has_value()) << "a removed link came back";
    EXPECT_TRUE(model->link(added).has_value()) << "an added link was lost";
    EXPECT_EQ(record(renamed).displayName(), "Named");
    EXPECT_EQ(record(scanned).panelId, -1);
}

TEST_F(ModelAndLoading, IconsLoadInBatchesAndStopWhenCancelled) {
    QStringList paths;
    for (int i = 0; i < 25; ++i)
        paths << writeEntry(QString("app%1").arg(i), "[Desktop Entry]\nType=Application\nName=A\nExec=a\n");
    model->updateAppsList(paths);
    int publications = 0;
    QObject::connect(model.get(), &DataManager::changed, [&] { ++publications; });
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        for (const QString& path : paths)
            if (!model->link(path) || model->link(path)->icon.isNull()) return false;
        return true;
    }));
    EXPECT_LE(publications, 6); // the list, then three batches (10, 10, 5), not one per icon

    model->clearIconCache();
    settleAll();
    model->loadIcons(paths); // cancelled: applies nothing
    settleAll();
    for (const QString& path : paths)
        EXPECT_TRUE(model->link(path)->icon.isNull());
}

TEST_F(ModelAndLoading, FileIconFollowsTheModificationTime) {
    const qint64 panel = addPanel("Work");
    const QString picture = dir.filePath("files/p.png");
    writeImage(picture, {20, 20}, Qt::red);
    model->addFileLink(picture, panel);
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return !model->iconForPath(picture).isNull();
    }));
    EXPECT_EQ(QColor(model->iconForPath(picture).pixel(5, 5)), QColor(Qt::red));
    writeImage(picture, {20, 20}, Qt::green);
    QFile(picture).setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    model->iconForPath(picture); // stale: rebuilt on a worker
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return QColor(model->iconForPath(picture).pixel(5, 5)) == QColor(Qt::green);
    }));
}

TEST_F(ModelAndLoading, OverlappingLoadsStayInitializingUntilTheLastEnds) {
    addPanel("Work");
    QList<bool> initializingAtFinish;
    model->loadData([&] { initializingAtFinish << model->isInitializing(); });
    model->loadData([&] { initializingAtFinish << model->isInitializing(); });
    EXPECT_TRUE(model->isInitializing());
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return initializingAtFinish.size() == 2;
    }));
    EXPECT_EQ(initializingAtFinish, (QList<bool>{true, false}));
}
