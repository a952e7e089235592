#include "Updater/VersionInstaller.h"
#include "TestArchive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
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

TEST_F(InstallerFixture, InstallsBesideTheCurrentVersionAndSwitchesTheLink) {
    writeArchive(archive, release("2.0"));
    ASSERT_EQ(installArchive(archive, "2.0", layout), std::nullopt);
    EXPECT_EQ(layout.currentVersion(), "2.0");
    EXPECT_EQ(layout.previousVersion(), "1.0");
    EXPECT_TRUE(QFileInfo(layout.executable("2.0")).isExecutable());
    EXPECT_TRUE(QFileInfo(layout.executable("1.0")).isExecutable());
    EXPECT_TRUE(QFileInfo(layout.root + "/current/bin/vantaloop").isExecutable());
    // Nothing of the unpacking is left behind.
    EXPECT_EQ(QDir(layout.root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"current", "previous", "versions"}));

    ASSERT_TRUE(rollBack(layout));
    EXPECT_EQ(layout.currentVersion(), "1.0");
    EXPECT_EQ(layout.previousVersion(), "2.0");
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
    for (const char* version : {"1.5", "2.0", "2"}) {
        writeArchive(archive, release(version));
        EXPECT_NE(installArchive(archive, version, layout), std::nullopt) << version;
        EXPECT_EQ(layout.currentVersion(), "2.0") << version;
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

TEST(InstallRoot, IsTheRunningInstallWhenWritableElseTheUserFolder) {
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/versions/1.0/bin");
    EXPECT_EQ(installRootFor(dir.path() + "/versions/1.0/bin/vantaloop", "org.x.App"), dir.path());
    const QString fallback = QDir::homePath() + "/.local/opt/org.x.App";
    EXPECT_EQ(installRootFor(dir.path() + "/build/vantaloop", "org.x.App"), fallback);
    EXPECT_EQ(installRootFor("/usr/versions/1.0/bin/vantaloop", "org.x.App"), fallback);
}

TEST_F(InstallerFixture, OldVersionsGoWithoutFollowingLinks) {
    for (const char* version : {"2.0", "3.0"}) {
        writeArchive(archive, release(version));
        ASSERT_EQ(installArchive(archive, version, layout), std::nullopt);
    }
    const QString outside = sandbox.path() + "/outside";
    QFile(outside + "/keep").open(QIODevice::WriteOnly);
    const QString versions = layout.root + "/versions";
    QDir().mkpath(versions + "/0.9/bin");
    QFile::link(outside, versions + "/0.9/bin/data"); // inside an old version: the link goes, not its target
    QFile::link(outside, versions + "/0.5");          // a link with a version name stays
    QDir().mkpath(versions + "/notes");               // not a version folder: stays

    removeOldVersions(layout, "0.9"); // 0.9 runs
    EXPECT_EQ(QDir(versions).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList({"0.5", "0.9", "2.0", "3.0", "notes"}));
    removeOldVersions(layout, {});
    EXPECT_EQ(QDir(versions).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList({"0.5", "2.0", "3.0", "notes"}));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep"));
    EXPECT_EQ(layout.currentVersion(), "3.0");
    EXPECT_EQ(layout.previousVersion(), "2.0");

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
