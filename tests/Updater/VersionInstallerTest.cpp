#include "Updater/VersionInstaller.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

using namespace vl::update;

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

struct Entry {
    QString path;
    mode_t type = AE_IFREG;
    int mode = 0644;
    QByteArray content;
    QString link; // symlink target
};

void writeArchive(const QString& file, const QList<Entry>& entries) {
    archive* out = archive_write_new();
    archive_write_add_filter_xz(out);
    archive_write_set_format_pax_restricted(out);
    archive_write_open_filename(out, QFile::encodeName(file).constData());
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.toUtf8().constData());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, e.mode);
        if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.link.toUtf8().constData());
        archive_entry_set_size(entry, e.type == AE_IFREG ? e.content.size() : 0);
        archive_write_header(out, entry);
        if (e.type == AE_IFREG) archive_write_data(out, e.content.constData(), size_t(e.content.size()));
        archive_entry_free(entry);
    }
    archive_write_close(out);
    archive_write_free(out);
}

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
