#include "Updater/VersionInstaller.h"
#include "FolderMount.h"
#include "TestArchive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace vl::update;
using vl::test::Entry;
using vl::test::writeArchive;

namespace vl::update {
// Failures print as their key and detail.
inline void PrintTo(const InstallFailure& failure, std::ostream* os) {
    *os << failure.key.toStdString() << " (" << failure.detail.toStdString() << ")";
}
inline bool operator==(const InstallFailure& a, const InstallFailure& b) {
    return a.key == b.key && a.detail == b.detail;
}
} // namespace vl::update

namespace {

QList<Entry> release(const QString& version) {
    return {
        {"app-" + version, AE_IFDIR, 0755},
        {"app-" + version + "/bin", AE_IFDIR, 0755},
        {"app-" + version + "/bin/vantaloop", AE_IFREG, 0755, "#!/bin/sh\necho " + version.toUtf8() + "\n"},
        {"app-" + version + "/share/readme", AE_IFREG, 0644, "hello"}};
}

QStringList filesUnder(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

struct InstallerFixture : ::testing::Test {
    QTemporaryDir sandbox; // the install root lives in here, beside a folder that must stay untouched
    InstallLayout layout{sandbox.path() + "/root", "vantaloop"};
    QString archive = sandbox.path() + "/update.tar.xz";

    void SetUp() override {
        QDir().mkpath(sandbox.path() + "/outside");
        writeArchive(archive, release("1.0"));
        ASSERT_EQ(installArchive(archive, "1.0", layout), std::nullopt);
    }
};

} // namespace

// A new version waits on trial beside the one that ran well; "current" moves to it only once
// it has started well, and a version that did not start is set aside without touching
// "current" or "previous".
TEST_F(InstallerFixture, ANewVersionIsOnTrialUntilItStartsWell) {
    writeArchive(archive, release("2.0"));
    ASSERT_EQ(installArchive(archive, "2.0", layout), std::nullopt);
    EXPECT_EQ(layout.currentVersion(), "1.0");
    EXPECT_EQ(layout.trialVersion(), "2.0");
    EXPECT_EQ(layout.previousVersion(), "");
    EXPECT_TRUE(QFileInfo(layout.executable("2.0")).isExecutable());
    EXPECT_EQ(QFileInfo(layout.root + "/current/bin/vantaloop").canonicalFilePath(),
              QFileInfo(layout.executable("1.0")).canonicalFilePath());
    // Nothing of the unpacking is left behind.
    EXPECT_EQ(QDir(layout.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"current", "trial", "versions"}));

    EXPECT_FALSE(confirmTrial(layout, "1.0")) << "only the version on trial is confirmed";
    ASSERT_TRUE(confirmTrial(layout, "2.0"));
    EXPECT_EQ(layout.currentVersion(), "2.0");
    EXPECT_EQ(layout.previousVersion(), "1.0");
    EXPECT_EQ(layout.trialVersion(), "");

    writeArchive(archive, release("3.0"));
    ASSERT_EQ(installArchive(archive, "3.0", layout), std::nullopt);
    ASSERT_TRUE(endTrial(layout, "3.0"));
    EXPECT_EQ(layout.currentVersion(), "2.0");
    EXPECT_EQ(layout.previousVersion(), "1.0");
    EXPECT_EQ(layout.trialVersion(), "");
    EXPECT_EQ(QDir(layout.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"current", "previous", "versions"}));
}

// A kill at any step of the switch leaves links from which the next start of the new version
// completes it: "previous" is written before "current", and never made to name the new version.
TEST_F(InstallerFixture, ASwitchCutShortIsCompletedByTheNextStart) {
    writeArchive(archive, release("2.0"));
    ASSERT_EQ(installArchive(archive, "2.0", layout), std::nullopt);
    struct Step {
        const char* killedAfter;
        QString current;
        QString previous;
    };
    const Step steps[] = {{"nothing", "1.0", ""}, {"previous", "1.0", "1.0"}, {"current", "2.0", "1.0"}};
    for (const Step& step : steps) {
        const auto point = [&](const QString& name, const QString& version) {
            QFile::remove(layout.root + '/' + name);
            if (!version.isEmpty()) QFile::link("versions/" + version, layout.root + '/' + name);
        };
        point("current", step.current);
        point("previous", step.previous);
        point("trial", "2.0");
        ASSERT_TRUE(confirmTrial(layout, "2.0")) << step.killedAfter;
        EXPECT_EQ(layout.currentVersion(), "2.0") << step.killedAfter;
        EXPECT_EQ(layout.previousVersion(), "1.0") << step.killedAfter;
        EXPECT_EQ(layout.trialVersion(), "") << step.killedAfter;
    }
}

TEST_F(InstallerFixture, HostileOrBrokenArchivesChangeNothing) {
    const QString outside = sandbox.path() + "/outside";
    struct Case {
        const char* what;
        QList<Entry> entries;
    };
    QList<Entry> good = release("2.0");
    const Case cases[] = {
        {"dot-dot path", good + QList<Entry>{{"app-2.0/../../outside/evil", AE_IFREG, 0644, "x"}}},
        {"absolute path", good + QList<Entry>{{outside + "/evil", AE_IFREG, 0644, "x"}}},
        {"link out of the tree",
         good + QList<Entry>{{"app-2.0/share/up", AE_IFLNK, 0777, {}, "../../../outside"}}},
        {"absolute link and a write through it",
         good + QList<Entry>{{"app-2.0/esc", AE_IFLNK, 0777, {}, outside},
                             {"app-2.0/esc/evil", AE_IFREG, 0644, "x"}}},
        // Each step of this chain stays inside on its own; followed through "l", it climbs out.
        {"link chain out of the tree",
         good + QList<Entry>{{"app-2.0/l", AE_IFLNK, 0777, {}, "."},
                             {"app-2.0/esc", AE_IFLNK, 0777, {}, "l/l/l/../../../.."}}},
        {"link made to escape by a later link",
         good + QList<Entry>{{"app-2.0/esc", AE_IFLNK, 0777, {}, "l/../.."},
                             {"app-2.0/l", AE_IFLNK, 0777, {}, "."}}},
        {"device node", good + QList<Entry>{{"app-2.0/dev", AE_IFCHR, 0644}}},
        {"no executable", {{"app-2.0", AE_IFDIR, 0755}, {"app-2.0/readme", AE_IFREG, 0644, "x"}}},
        {"two folders", good + QList<Entry>{{"other", AE_IFDIR, 0755}}},
    };
    const QStringList before = filesUnder(sandbox.path());
    for (const Case& c : cases) {
        writeArchive(archive, c.entries);
        const QStringList withArchive = filesUnder(sandbox.path());
        EXPECT_NE(installArchive(archive, "2.0", layout), std::nullopt) << c.what;
        EXPECT_EQ(layout.currentVersion(), "1.0") << c.what;
        EXPECT_EQ(filesUnder(sandbox.path()), withArchive) << c.what;
        EXPECT_TRUE(QDir(outside).isEmpty()) << c.what;
    }
    EXPECT_EQ(before, filesUnder(sandbox.path()));
}

TEST_F(InstallerFixture, LinksThatStayInsideAreKept) {
    writeArchive(archive,
                 release("2.0") + QList<Entry>{{"app-2.0/share/tool", AE_IFLNK, 0777, {}, "../bin/vantaloop"},
                                               {"app-2.0/here", AE_IFLNK, 0777, {}, "."},
                                               {"app-2.0/share/again", AE_IFLNK, 0777, {}, "../here/bin"}});
    ASSERT_EQ(installArchive(archive, "2.0", layout), std::nullopt);
    EXPECT_EQ(QFileInfo(layout.versionFolder("2.0") + "/share/tool").canonicalFilePath(),
              QFileInfo(layout.executable("2.0")).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(layout.versionFolder("2.0") + "/share/again/vantaloop").isExecutable());
}

TEST_F(InstallerFixture, NeverMovesCurrentBackwards) {
    writeArchive(archive, release("2.0"));
    ASSERT_EQ(installArchive(archive, "2.0", layout), std::nullopt);
    for (const char* version : {"0.9", "1.5", "2.0", "2"}) { // below current, or not above the trial
        writeArchive(archive, release(version));
        EXPECT_NE(installArchive(archive, version, layout), std::nullopt) << version;
        EXPECT_EQ(layout.currentVersion(), "1.0") << version;
        EXPECT_EQ(layout.trialVersion(), "2.0") << version;
    }
}

// A home folder reached through a link: the unpacker refuses to write through a linked
// folder, so every update failed there until the root was taken at its real place.
TEST(InstallRootThroughALink, Installs) {
    QTemporaryDir sandbox;
    QDir().mkpath(sandbox.path() + "/real/home");
    ASSERT_TRUE(QFile::link(sandbox.path() + "/real/home", sandbox.path() + "/home"));
    const InstallLayout layout{sandbox.path() + "/home/.local/opt/app", "vantaloop"};
    const QString archive = sandbox.path() + "/update.tar.xz";
    for (const char* version : {"1.0", "2.0"}) {
        writeArchive(archive, release(version));
        ASSERT_EQ(installArchive(archive, version, layout), std::nullopt) << version;
    }
    EXPECT_EQ(layout.trialVersion(), "2.0");
    ASSERT_TRUE(confirmTrial(layout, "2.0"));
    EXPECT_EQ(layout.currentVersion(), "2.0");
    EXPECT_TRUE(QFileInfo(sandbox.path() + "/real/home/.local/opt/app/current/bin/vantaloop").isExecutable());
}

TEST_F(InstallerFixture, LeftoverStagingFoldersGoAtStart) {
    const QString outside = sandbox.path() + "/outside";
    QFile(outside + "/keep").open(QIODevice::WriteOnly);
    QDir().mkpath(layout.root + "/.unpack-Ab12Cd/app-2.0/bin");
    QFile(layout.root + "/.unpack-Ab12Cd/app-2.0/bin/vantaloop").open(QIODevice::WriteOnly);
    QFile::link(outside, layout.root + "/.unpack-link"); // a link goes nowhere, nor does its target
    removeLeftovers(layout);
    EXPECT_FALSE(QFileInfo::exists(layout.root + "/.unpack-Ab12Cd"));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep"));
    EXPECT_EQ(layout.currentVersion(), "1.0");
    EXPECT_TRUE(QFileInfo(layout.executable("1.0")).isExecutable());
}

TEST_F(InstallerFixture, DropsSetuidAndSetgidBits) {
    QList<Entry> entries = release("2.0");
    entries[2].mode = 06755;
    writeArchive(archive, entries);
    ASSERT_EQ(installArchive(archive, "2.0", layout), std::nullopt);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(layout.executable("2.0")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & (S_ISUID | S_ISGID), 0u);
    EXPECT_NE(info.st_mode & S_IXUSR, 0u);
}

TEST_F(InstallerFixture, RefusesVersionsThatAreNotPlainNumbers) {
    writeArchive(archive, release("2.0"));
    for (const char* version : {"../2.0", "2.0/x", "", "1.0"}) // "1.0" is the running version
        EXPECT_NE(installArchive(archive, version, layout), std::nullopt) << version;
    EXPECT_EQ(layout.currentVersion(), "1.0");
}

// The root is the running copy's own, writable or not; a copy outside a root of versions has
// none. No second copy is ever installed elsewhere.
TEST(InstallRoot, IsTheRunningInstallOrNone) {
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/versions/1.0/bin");
    EXPECT_EQ(installRootFor(dir.path() + "/versions/1.0/bin/vantaloop"), dir.path());
    EXPECT_EQ(installRootFor(dir.path() + "/build/vantaloop"), "");
    EXPECT_EQ(installRootFor(dir.path() + "/versions/latest/bin/vantaloop"), "");
}

// A root this user cannot write (a system-wide install) is refused with its name, before and
// during the installation, and nothing in it changes.
TEST_F(InstallerFixture, AReadOnlyRootIsRefusedByName) {
    const QStringList before = filesUnder(layout.root);
    const auto readOnly = vl::test::FolderMount::readOnly(layout.root);
    if (!readOnly->problem().isEmpty()) GTEST_SKIP() << readOnly->problem().toStdString();
    const InstallFailure refused{"vantaloop.update.error.install_dir_read_only", layout.root};
    EXPECT_EQ(checkInstallable(layout, layout.executable("1.0")), refused);
    writeArchive(archive, release("2.0"));
    EXPECT_NE(installArchive(archive, "2.0", layout), std::nullopt);
    EXPECT_EQ(filesUnder(layout.root), before);
    EXPECT_EQ(checkInstallable({}, "/usr/bin/vantaloop"),
              (InstallFailure{"vantaloop.update.error.cannot_determine_install_dir", "/usr/bin"}));
}

// Unpacking onto a full disk says so, with at least the room the rest of the archive needs, and
// leaves the installed versions as they were.
TEST(InstallOnAFullDisk, SaysHowMuchMoreIsNeeded) {
    QTemporaryDir sandbox;
    const QString disk = sandbox.path() + "/disk";
    QDir().mkpath(disk);
    const auto small = vl::test::FolderMount::smallDisk(disk, 1024 * 1024);
    if (!small->problem().isEmpty()) GTEST_SKIP() << small->problem().toStdString();
    const InstallLayout layout{disk + "/root", "vantaloop"};
    const QString archive = sandbox.path() + "/update.tar.xz";
    writeArchive(archive, release("1.0"));
    ASSERT_EQ(installArchive(archive, "1.0", layout), std::nullopt);
    // Four megabytes of zeros pack into a few kilobytes.
    writeArchive(archive, release("2.0") + QList<Entry>{{"app-2.0/share/data", AE_IFREG, 0644,
                                                         QByteArray(4 * 1024 * 1024, '\0')}});
    const auto failure = installArchive(archive, "2.0", layout);
    ASSERT_NE(failure, std::nullopt);
    EXPECT_EQ(failure->key, "vantaloop.update.error.disk_full") << failure->detail.toStdString();
    EXPECT_EQ(failure->more, QFileInfo(layout.root).canonicalFilePath());
    // What could not be written: between three and four of the four megabytes.
    const QStringList size = failure->detail.split(' ');
    ASSERT_EQ(size.size(), 2) << failure->detail.toStdString();
    EXPECT_EQ(size.last(), QLocale().formattedDataSize(4 * 1024 * 1024).split(' ').last());
    EXPECT_GE(QLocale().toDouble(size.first()), 3.0) << failure->detail.toStdString();
    EXPECT_LE(QLocale().toDouble(size.first()), 4.0) << failure->detail.toStdString();
    EXPECT_EQ(layout.currentVersion(), "1.0");
    EXPECT_EQ(layout.trialVersion(), "");
    EXPECT_FALSE(QFileInfo::exists(layout.versionFolder("2.0")));
}

TEST_F(InstallerFixture, OldVersionsGoWithoutFollowingLinks) {
    for (const char* version : {"2.0", "3.0"}) {
        writeArchive(archive, release(version));
        ASSERT_EQ(installArchive(archive, version, layout), std::nullopt);
        if (QString(version) == "2.0") {
            ASSERT_TRUE(confirmTrial(layout, version));
        }
    }
    const QString outside = sandbox.path() + "/outside";
    QFile(outside + "/keep").open(QIODevice::WriteOnly);
    const QString versions = layout.root + "/versions";
    QDir().mkpath(versions + "/0.9/bin");
    QFile::link(outside, versions + "/0.9/bin/data"); // inside an old version: the link goes, not its target
    QFile::link(outside, versions + "/0.5");          // a link with a version name stays
    QDir().mkpath(versions + "/notes");               // not a version folder: stays

    QDir().mkpath(versions + "/0.8/bin"); // neither current, previous, on trial nor running

    // 2.0 is current, 1.0 previous, 3.0 on trial.
    removeOldVersions(layout, "0.9"); // 0.9 runs
    EXPECT_EQ(QDir(versions).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList({"0.5", "0.9", "1.0", "2.0", "3.0", "notes"}));
    removeOldVersions(layout, {});
    EXPECT_EQ(QDir(versions).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList({"0.5", "1.0", "2.0", "3.0", "notes"}));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep"));
    EXPECT_EQ(layout.currentVersion(), "2.0");
    EXPECT_EQ(layout.previousVersion(), "1.0");
    EXPECT_EQ(layout.trialVersion(), "3.0");

    // Without a readable "current" nothing is known to be old.
    QFile::remove(layout.root + "/current");
    QDir().mkpath(versions + "/0.7");
    removeOldVersions(layout, {});
    EXPECT_TRUE(QFileInfo(versions + "/0.7").isDir());
}

TEST(InstallLayout, NamesTheVersionThatHoldsAnExecutable) {
    QTemporaryDir dir;
    const InstallLayout layout{dir.path(), "vantaloop"};
    QDir().mkpath(dir.path() + "/versions/1.0/bin");
    QFile(layout.executable("1.0")).open(QIODevice::WriteOnly);
    QFile::link("versions/1.0", dir.path() + "/current");
    EXPECT_EQ(layout.versionHolding(layout.executable("1.0")), "1.0");
    EXPECT_EQ(layout.versionHolding(dir.path() + "/current/bin/vantaloop"), "1.0");
    EXPECT_EQ(layout.versionHolding("/usr/bin/vantaloop"), "");
    EXPECT_EQ(layout.versionHolding({}), "");
}

// Links that fan out into each other (each naming the one before twice) would take ages to
// follow to the end: the installer gives up on them instead.
TEST_F(InstallerFixture, LinksThatFanOutAreRefusedQuickly) {
    QList<Entry> entries = release("2.0");
    entries.append({"app-2.0/a0", AE_IFLNK, 0777, {}, "."});
    for (int i = 1; i < 40; ++i)
        entries.append({QString("app-2.0/a%1").arg(i), AE_IFLNK, 0777, {}, QString("a%1/a%1").arg(i - 1)});
    writeArchive(archive, entries);
    EXPECT_NE(installArchive(archive, "2.0", layout), std::nullopt);
    EXPECT_EQ(layout.currentVersion(), "1.0");
}
