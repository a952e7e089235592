/*
 * Covers launch at login on Linux, from quoting the program path in an autostart entry to keeping
 * that entry right across updates. The first tests check the text alone: quoting, escaping and
 * reading it back. The fixtures then install an AutostartLoginItems object as the shared login
 * item service, act through StartupManager, and inspect the files in a temporary folder. That
 * service is global state, so each fixture sets it before StartupManager is used and clears it in
 * TearDown.
 */
#include "Base/AppIdentity.h"
#include "Platform/Linux/AutostartLoginItems.h"
#include "Platform/Linux/DesktopEntry.h"
#include "Platform/Linux/ExecQuoting.h"
#include "Services/StartupManager.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace vl;
using namespace vl::desktopentry;

namespace {

struct QuoteCase {
    const char* argument;
    const char* quoted;
    friend std::ostream& operator<<(std::ostream& os, const QuoteCase& c) {
        return os << "[" << c.argument << "]";
    }
};

class ExecQuotingTable : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ExecQuotingTable, QuotesOneArgument) {
    EXPECT_EQ(quoteExecArgument(QString::fromUtf8(GetParam().argument)),
              QString::fromUtf8(GetParam().quoted));
}

// Spaces, quotes and shell characters put the whole argument in double quotes; inside them a
// double quote, backtick, dollar sign or backslash also gets a backslash. A percent sign is
// doubled but needs no quotes by itself, and an empty argument becomes a pair of quotes so that it
// is not lost.
INSTANTIATE_TEST_SUITE_P(Table, ExecQuotingTable,
                         ::testing::Values(QuoteCase{"/usr/bin/vantaloop", "/usr/bin/vantaloop"},
                                           QuoteCase{"/opt/My Apps/vantaloop", "\"/opt/My Apps/vantaloop\""},
                                           QuoteCase{"/opt/say \"hi\"/v", "\"/opt/say \\\"hi\\\"/v\""},
                                           QuoteCase{"/opt/it's/v", "\"/opt/it's/v\""},
                                           QuoteCase{"/opt/$HOME/`x`", "\"/opt/\\$HOME/\\`x\\`\""},
                                           QuoteCase{"/opt/back\\slash", "\"/opt/back\\\\slash\""},
                                           QuoteCase{"/opt/100%/v", "/opt/100%%/v"},
                                           QuoteCase{"/opt/a;b|c&d", "\"/opt/a;b|c&d\""},
                                           QuoteCase{"", "\"\""}));

TEST(ExecLine, PathWithSpacesAndQuotesIsEscapedTwice) {
    // Quoting first, then the desktop file's own string escaping doubles each backslash.
    EXPECT_EQ(execLine({"/home/me/My \"Best\" Apps/vantaloop"}),
              R"(Exec="/home/me/My \\"Best\\" Apps/vantaloop")");
    // The path holds one backslash: quoting makes it two, and the string escaping makes it four.
    EXPECT_EQ(execLine({"/a\\b c"}), R"(Exec="/a\\\\b c")");
    EXPECT_EQ(execLine({"/plain/v", "--flag"}), "Exec=/plain/v --flag");
    // The input holds a real newline and a real tab; the expected raw string holds the
    // two-character escapes, so the value stays on one line of the file.
    EXPECT_EQ(escapeStringValue("line\nnext\ttab"), R"(line\nnext\ttab)");
}

// What we write, a desktop-entry reader splits back into exactly the path we started from.
TEST(ExecLine, ReaderGetsTheSamePathBack) {
    const QStringList paths{
        "/usr/bin/vantaloop",    "/home/me/My \"Best\" Apps/vantaloop",
        "/opt/it's here/v",      "/opt/back\\slash dir/v",
        "/opt/$HOME/`whoami`/v",
        "/opt/100%/v", // a percent inside quotes is read differently by different readers: not checked here
        "/opt/a;b|c&d>e<f/v",    "/opt/Ünïcödé 日本/v",
        "/opt/tab\there/v",
    };
    for (const QString& path : paths) {
        // Only the entry's text is used here, so nothing is written to this folder.
        linuxdesktop::AutostartLoginItems items("/tmp/unused", path);
        const std::optional<DesktopEntry> entry = DesktopEntry::parse(items.entryText().toUtf8(), {});
        ASSERT_TRUE(entry.has_value()) << path.toStdString();
        // The comparison is with a list of exactly one argument, so a path split at a space fails
        // just as a wrongly unescaped character does.
        EXPECT_EQ(entry->execArguments(), std::optional<QStringList>(QStringList{path}))
            << items.entryText().toStdString();
        EXPECT_EQ(entry->type(), "Application");
    }
}

class AutostartTest : public ::testing::Test {
protected:
    // The folder is only named here, not created, so switching launch at login on has to create
    // it.
    void SetUp() override {
        folder = dir.filePath("autostart");
        items = std::make_shared<linuxdesktop::AutostartLoginItems>(folder,
                                                                    "/home/me/My \"Best\" Apps/vantaloop");
        LoginItemService::setShared(items);
    }
    // Without this, the next test could reach a service that points into a temporary folder
    // already deleted.
    void TearDown() override { LoginItemService::setShared(nullptr); }

    // A file that cannot be opened reads as an empty string, so a missing entry fails the text
    // checks rather than stopping the test.
    QString read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Plants an entry under the earlier name. A failed ASSERT leaves only this helper, not the
    // test that called it.
    void touchLegacy() {
        QDir().mkpath(folder);
        QFile f(items->legacyItemPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nExec=/old/vantaloop\n");
    }

    // Declared first and so destroyed last: the folder is removed only after the fixture has let
    // go of the items that point into it.
    QTemporaryDir dir;
    QString folder;
    std::shared_ptr<linuxdesktop::AutostartLoginItems> items;
};

TEST_F(AutostartTest, EntryIsNamedAfterTheBundleIdAndQuotesTheExecutable) {
    EXPECT_EQ(items->entryPath(), folder + "/" + AppIdentity::bundleId() + ".desktop");
    EXPECT_NE(items->legacyItemPath(), items->entryPath());
    EXPECT_FALSE(StartupManager::shared().isLaunchAtLoginEnabled());

    StartupManager::shared().enableLaunchAtLogin();
    EXPECT_TRUE(StartupManager::shared().isLaunchAtLoginEnabled());
    const QString text = read(items->entryPath());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\n"
                              R"(Exec="/home/me/My \\"Best\\" Apps/vantaloop")"
                              "\n"))
        << text.toStdString();

    StartupManager::shared().disableLaunchAtLogin();
    EXPECT_FALSE(StartupManager::shared().isLaunchAtLoginEnabled());
    EXPECT_FALSE(QFile::exists(items->entryPath()));
}

// The file stays in place and still names the right program; the Hidden key alone makes it count
// as off.
TEST_F(AutostartTest, EntrySwitchedOffByTheDesktopCountsAsDisabled) {
    StartupManager::shared().enableLaunchAtLogin();
    QFile f(items->entryPath());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("Hidden=true\n");
    f.close();
    EXPECT_FALSE(StartupManager::shared().isLaunchAtLoginEnabled());
}

// Both names must not remain side by side, or the desktop would find two entries for the same app
// at login.
TEST_F(AutostartTest, EnablingRemovesTheEarlierEntryFirst) {
    touchLegacy();
    StartupManager::shared().enableLaunchAtLogin();
    EXPECT_FALSE(QFile::exists(items->legacyItemPath()));
    EXPECT_TRUE(QFile::exists(items->entryPath()));
}

// Migration switches launch at login on only if an earlier entry was there. Run without one it
// creates nothing, so a user who had it off keeps it off.
TEST_F(AutostartTest, MigrationMovesAnEarlierEntryAndLeavesOthersAlone) {
    StartupManager::shared().migrateLegacyLaunchAgent();
    EXPECT_FALSE(QFile::exists(items->entryPath())) << "no earlier entry: launch at login stays off";

    touchLegacy();
    StartupManager::shared().migrateLegacyLaunchAgent();
    EXPECT_FALSE(QFile::exists(items->legacyItemPath()));
    EXPECT_TRUE(StartupManager::shared().isLaunchAtLoginEnabled());
}

TEST_F(AutostartTest, RegistrationFailureIsPrinted) {
    // The folder's place is taken by a file, so nothing can be written there.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ::testing::internal::CaptureStdout();
    StartupManager::shared().enableLaunchAtLogin();
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so 0 means that the output
    // begins with this text.
    EXPECT_EQ(out.rfind("Failed to add to startup items: ", 0), 0u) << out;
    EXPECT_FALSE(StartupManager::shared().isLaunchAtLoginEnabled());
}

} // namespace

namespace {

// An install tree as `cmake --install` lays it out, with a second version ready to switch to.
class InstalledTreeTest : public ::testing::Test {
protected:
    // Builds root/versions/1.0/bin/vantaloop and the link root/current pointing to versions/1.0.
    // The autostart folder lies beside the tree, so tests can replace versions without touching
    // the entry.
    void SetUp() override {
        root = dir.filePath("root");
        makeVersion("1.0");
        switchCurrent("1.0");
        folder = dir.filePath("autostart");
    }
    void TearDown() override { LoginItemService::setShared(nullptr); }

    QString executable(const QString& version) const {
        return root + "/versions/" + version + "/bin/vantaloop";
    }
    // Puts a small executable script where the program of that version belongs. It only has to
    // exist under the right path; the tests do not start it.
    void makeVersion(const QString& version) {
        QDir().mkpath(root + "/versions/" + version + "/bin");
        QFile file(executable(version));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // QFile::link does not replace an existing name, so the old link goes first. The target is
    // relative and is therefore resolved from the folder that holds the link, which is root.
    void switchCurrent(const QString& version) {
        QFile::remove(root + "/current");
        ASSERT_TRUE(QFile::link("versions/" + version, root + "/current"));
    }
    // The login items of a copy that runs from a version folder, as the running executable's
    // canonical path says.
    std::shared_ptr<linuxdesktop::AutostartLoginItems> itemsOfRunning(const QString& version) {
        // The version folder's path goes through stableExecutableFor first, so inside an installed
        // tree the items name root/current/bin/vantaloop. Each call replaces the shared service,
        // which is how a test changes the copy it plays.
        auto items = std::make_shared<linuxdesktop::AutostartLoginItems>(
            folder, AppIdentity::stableExecutableFor(executable(version)));
        LoginItemService::setShared(items);
        return items;
    }
    // Writes the entry directly, past StartupManager, to play what an earlier run or the desktop
    // left behind. Opening for writing empties an existing file, and extra is added as further
    // lines of the same group.
    void writeEntry(const QString& program, const QString& extra = {}) {
        QDir().mkpath(folder);
        QFile file(folder + "/" + AppIdentity::bundleId() + ".desktop");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("[Desktop Entry]\nType=Application\n" + execLine({program}) + "\n" + extra).toUtf8());
    }
    // An entry that is missing, cannot be parsed or has no arguments gives an empty string, which
    // matches none of the programs the tests expect.
    QString entryProgram() const {
        const auto entry = DesktopEntry::fromFile(folder + "/" + AppIdentity::bundleId() + ".desktop", {});
        if (!entry) return {};
        const auto arguments = entry->execArguments();
        return arguments && !arguments->isEmpty() ? arguments->first() : QString();
    }

    QTemporaryDir dir;
    QString root;
    QString folder;
};

TEST_F(InstalledTreeTest, StablePathNamesCurrentOnlyInsideAnInstalledTree) {
    EXPECT_EQ(AppIdentity::stableExecutableFor(executable("1.0")), root + "/current/bin/vantaloop");
    // A build folder, a version folder of a tree without "current", and a non-version name.
    EXPECT_EQ(AppIdentity::stableExecutableFor("/src/build/vantaloop"), "/src/build/vantaloop");
    QFile::remove(root + "/current");
    // Without the "current" link there is no stable path to name, so the version folder's own path
    // comes back unchanged.
    EXPECT_EQ(AppIdentity::stableExecutableFor(executable("1.0")), executable("1.0"));
    EXPECT_EQ(AppIdentity::stableExecutableFor(root + "/versions/beta/bin/vantaloop"),
              root + "/versions/beta/bin/vantaloop");
}

// The fault this guards: the entry named the running version folder, so after an update
// the next login started the old version, and once that folder went, nothing at all.
TEST_F(InstalledTreeTest, AfterAnUpdateTheEntryStartsTheNewVersion) {
    itemsOfRunning("1.0");
    StartupManager::shared().enableLaunchAtLogin();
    // The entry must name the link rather than versions/1.0, since only the link moves along with
    // an update.
    EXPECT_EQ(entryProgram(), root + "/current/bin/vantaloop");

    makeVersion("1.1");
    switchCurrent("1.1");
    // With the old version gone, an entry that still named its folder would resolve to nothing,
    // and the comparison below would fail.
    QDir(root + "/versions/1.0").removeRecursively();
    // The entry names the link while executable() names the version folder, so both are resolved
    // to the real file before they are compared.
    EXPECT_EQ(QFileInfo(entryProgram()).canonicalFilePath(),
              QFileInfo(executable("1.1")).canonicalFilePath());
    // The copy still running the old version (restart later) and the new one both see it on.
    EXPECT_TRUE(StartupManager::shared().isLaunchAtLoginEnabled());
    // The new copy's path resolves to the same root/current path, so the entry written by 1.0
    // still counts as its own.
    itemsOfRunning("1.1");
    EXPECT_TRUE(StartupManager::shared().isLaunchAtLoginEnabled());
}

// A read-only system install updates into the user's folder: an entry that is on follows the
// updated copy, so the next login starts it (and it finds its own updates again); an entry
// that is off, or names another program, stays as it was.
TEST_F(InstalledTreeTest, AnUpdateInstalledElsewhereTakesAnEntryThatIsOnAlong) {
    // No file is created at this path: following an update only rewrites the entry and does not
    // need the program to be there.
    const QString user = dir.filePath("user") + "/current/bin/vantaloop";
    struct Case {
        const char* name;
        QString program;
        const char* extra;
        bool follows;
    };
    const Case cases[] = {{"on", root + "/current/bin/vantaloop", "", true},
                          {"off", root + "/current/bin/vantaloop", "Hidden=true\n", false},
                          {"anotherProgram", "/bin/sh", "", false}};
    // Each round writes the entry afresh and installs a new service, so a path taken over in one
    // round does not carry into the next.
    for (const Case& c : cases) {
        writeEntry(c.program, QString::fromUtf8(c.extra));
        itemsOfRunning("1.0");
        StartupManager::shared().followInstalledCopy(user);
        EXPECT_EQ(entryProgram(), c.follows ? user : c.program) << c.name;
        // The two entries left alone count as disabled, one because it is hidden, the other
        // because it names a different program.
        EXPECT_EQ(StartupManager::shared().isLaunchAtLoginEnabled(), c.follows) << c.name;
    }
}

// One entry found at start, with its state before the repair and whether the repair rewrites it.
// The program is a function because the root is a temporary folder, known only once the fixture
// has been set up.
struct StaleCase {
    const char* name;
    std::function<QString(const QString& root)> program; // what an earlier run wrote
    const char* extra;
    bool enabledBefore;
    bool repaired;
    friend std::ostream& operator<<(std::ostream& os, const StaleCase& c) { return os << c.name; }
};

// Joins the installed tree fixture with the parameter access that TEST_P needs; the tree is built
// anew for each case.
class StaleEntryTable : public InstalledTreeTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleEntryTable, RepairedAtStartOnlyWhenItNamesThisApp) {
    // Version 0.9 exists beside the running 1.0, while 0.5 is not created, so the table covers an
    // old version that is still there and one that was removed.
    makeVersion("0.9");
    const QString written = GetParam().program(root);
    writeEntry(written, QString::fromUtf8(GetParam().extra));
    // The service must be in place before the state is read, since it is what the entry's program
    // is compared with.
    itemsOfRunning("1.0");
    EXPECT_EQ(StartupManager::shared().isLaunchAtLoginEnabled(), GetParam().enabledBefore);

    StartupManager::shared().repairStaleEntry();
    EXPECT_EQ(entryProgram(), GetParam().repaired ? root + "/current/bin/vantaloop" : written);
    // A repaired entry is on afterwards, though it counted as off before; one that was not
    // repaired keeps its earlier state.
    EXPECT_EQ(StartupManager::shared().isLaunchAtLoginEnabled(),
              GetParam().enabledBefore || GetParam().repaired);
}

// A version folder of this tree is replaced by the "current" path, whether that version is older,
// running or gone. The stable path needs no repair, another program is not this app's to change,
// and a hidden entry stays as written even though its path is stale, because repairing it would
// switch it on again.
INSTANTIATE_TEST_SUITE_P(
    Table, StaleEntryTable,
    ::testing::Values(
        StaleCase{"stable", [](const QString& r) { return r + "/current/bin/vantaloop"; }, "", true, false},
        StaleCase{"olderVersionFolder", [](const QString& r) { return r + "/versions/0.9/bin/vantaloop"; },
                  "", false, true},
        StaleCase{"runningVersionFolder", [](const QString& r) { return r + "/versions/1.0/bin/vantaloop"; },
                  "", false, true},
        StaleCase{"removedVersion", [](const QString& r) { return r + "/versions/0.5/bin/vantaloop"; }, "",
                  false, true},
        StaleCase{"anotherProgram", [](const QString&) { return QStringLiteral("/bin/sh"); }, "", false,
                  false},
        StaleCase{"switchedOff", [](const QString& r) { return r + "/versions/0.5/bin/vantaloop"; },
                  "Hidden=true\n", false, false}),
    [](const ::testing::TestParamInfo<StaleCase>& p) { return std::string(p.param.name); });

} // namespace
