// First-run seeding from the installed applications and the user's folders.
#include "StoreTestSupport.h"

#include "Base/Localization.h"
#include "Platform/Sim/SimInstalledApps.h"
#include "Store/InstallManager.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

namespace {

// Installed applications whose desktop files exist in a temporary folder.
class Machine {
public:
    // The categories decide the panel: Mail, Notes, Screenshot and Calc end up among the work
    // links, while the two AudioVideo applications go to the entertainment panel. Files is in
    // neither and serves as the default handler for folders, which is what the exclusion is taken
    // from.
    Machine() {
        add("org.example.Mail", "Mail", {"Network", "Email"});
        add("org.example.Notes", "Notes", {"Utility"});
        add("org.example.Screenshot", "Screenshot", {"Utility", "Graphics"});
        add("org.example.Calc", "Calculator", {"Utility", "Calculator"});
        add("org.example.Music", "Music", {"AudioVideo", "Audio", "Player"});
        add("org.example.Podcasts", "Podcasts", {"AudioVideo"});
        add("org.example.Files", "Files", {"System", "FileManager"});
        apps.setDefaultApplication("inode/directory", "org.example.Files");
        for (const char* name : {"Desktop", "Downloads"}) {
            QDir(dir.path()).mkdir(name);
            folders << dir.filePath(name);
        }
    }
    QString add(const QString& id, const QString& name, const QStringList& categories) {
        const QString path = dir.filePath(id + ".desktop");
        // Opening for writing creates an empty file, and the temporary closes it at the end of the
        // statement. Seeding needs the file to exist; its content plays no part in these tests.
        QFile(path).open(QIODevice::WriteOnly);
        apps.addApplication({id, name, path, {}, categories});
        return path;
    }
    QString pathOf(const QString& id) const { return dir.filePath(id + ".desktop"); }

    // The folder is deleted with this object, so a Machine has to outlive the seeding that looks
    // at its paths.
    QTemporaryDir dir;
    SimInstalledApps apps;
    QStringList folders;
};

// Keeps the order of the published list, so the tests may index the result by position. The store
// must have been settled first, or the list is still the old one.
QList<LinkTable> linksOf(DatabaseManager& store, qint64 panelId) {
    QList<LinkTable> links;
    for (const auto& l : store.links())
        if (l.panelId == panelId) links << l;
    return links;
}

} // namespace

TEST(StoreInstall, FirstStartSeedsThreePanelsEightLinksAndTheFileManagerExclusion) {
    Machine machine;
    StoreFixture fixture;
    auto& store = fixture.open();
    InstallManager(machine.apps, machine.folders).installIfNeeded(store);
    settle(store);

    const auto top = store.mainPanels();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0].name, localized("launcher.install.panel.work"));
    EXPECT_EQ(top[1].name, localized("launcher.install.panel.folders"));
    // Panel orders count from 1, separately for top panels and for the sub-panels of one parent,
    // whereas link orders within a panel count from 0.
    EXPECT_EQ(top[1].orderIndex, 2);
    const auto subs = store.subPanels(top[0].id);
    ASSERT_EQ(subs.size(), 1);
    EXPECT_EQ(subs[0].name, localized("launcher.install.panel.entertainment"));
    EXPECT_EQ(subs[0].orderIndex, 1);

    const auto work = linksOf(store, top[0].id);
    ASSERT_EQ(work.size(), 4);
    EXPECT_EQ(work[0].path, machine.pathOf("org.example.Mail"));
    EXPECT_EQ(work[3].path, machine.pathOf("org.example.Calc"));
    EXPECT_EQ(work[3].orderIndex, 3);
    EXPECT_EQ(work[0].linkType, LinkType::application);
    EXPECT_EQ(linksOf(store, subs[0].id).size(), 2);
    const auto folders = linksOf(store, top[1].id);
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[1].path, machine.folders[1]);
    EXPECT_EQ(folders[1].linkType, LinkType::folder);

    // The entry comes from the default application for inode/directory: its identifier becomes
    // bundleId and its name the title.
    const auto excluded = store.getFocusExcludedApps();
    ASSERT_EQ(excluded.size(), 1);
    EXPECT_EQ(excluded[0].bundleId, "org.example.Files");
    EXPECT_EQ(excluded[0].title, "Files");
    EXPECT_TRUE(excluded[0].enabled);
}

TEST(StoreInstall, MissingApplicationsAndFoldersAreSkippedWithoutGaps) {
    Machine machine;
    // Mail stays registered and only its desktop file goes, so the skip has to come from looking
    // at the file.
    QFile::remove(machine.pathOf("org.example.Mail"));
    machine.folders.prepend(machine.dir.filePath("NoSuchFolder"));
    StoreFixture fixture;
    auto& store = fixture.open();
    InstallManager(machine.apps, machine.folders).installIfNeeded(store);
    settle(store);
    const auto top = store.mainPanels();
    const auto work = linksOf(store, top[0].id);
    ASSERT_EQ(work.size(), 3);
    EXPECT_EQ(work[0].path, machine.pathOf("org.example.Notes"));
    // The order advances only for links really stored. With Mail gone, Notes takes 0 instead of
    // leaving a gap there.
    EXPECT_EQ((QList<qint64>{work[0].orderIndex, work[1].orderIndex, work[2].orderIndex}),
              (QList<qint64>{0, 1, 2}));
    EXPECT_EQ(linksOf(store, top[1].id).size(), 2);
}

TEST(StoreInstall, ExistingDatabaseOnlyGetsTheExclusionBackWhenItsListIsEmpty) {
    Machine machine;
    StoreFixture fixture;
    // Opening and closing once leaves a valid file without panels. Whether panels are seeded
    // depends on the file being new, not on the panel list being empty, so someone who deleted
    // every panel does not get them back.
    fixture.open();
    fixture.close();
    auto& store = fixture.open(); // the file exists now, with no panels
    ASSERT_FALSE(store.createdDatabaseFile());
    const InstallManager install(machine.apps, machine.folders);
    install.installIfNeeded(store);
    settle(store);
    EXPECT_TRUE(store.panels().isEmpty());
    EXPECT_EQ(store.getFocusExcludedApps().size(), 1);

    store.removeFocusExcludedApp("org.example.Files"); // disabled, still counts
    // With another default application, a second seeding would show up as a second row for Mail.
    machine.apps.setDefaultApplication("inode/directory", "org.example.Mail");
    install.installIfNeeded(store);
    const auto excluded = store.getFocusExcludedApps();
    ASSERT_EQ(excluded.size(), 1);
    EXPECT_FALSE(excluded[0].enabled);
}
