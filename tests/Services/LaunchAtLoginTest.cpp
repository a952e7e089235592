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
    EXPECT_EQ(execLine({"/a\\b c"}), R"(Exec="/a\\\\b c")");
    EXPECT_EQ(execLine({"/plain/v", "--flag"}), "Exec=/plain/v --flag");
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
        linuxdesktop::AutostartLoginItems items("/tmp/unused", path);
        const std::optional<DesktopEntry> entry = DesktopEntry::parse(items.entryText().toUtf8(), {});
        ASSERT_TRUE(entry.has_value()) << path.toStdString();
        EXPECT_EQ(entry->execArguments(), std::optional<QStringList>(QStringList{path}))
            << items.entryText().toStdString();
        EXPECT_EQ(entry->type(), "Application");
    }
}

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = dir.filePath("autostart");
        items = std::make_shared<linuxdesktop::AutostartLoginItems>(folder,
                                                                    "/home/me/My \"Best\" Apps/vantaloop");
        LoginItemService::setShared(items);
    }
    void TearDown() override { LoginItemService::setShared(nullptr); }

    QString read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void touchLegacy() {
        QDir().mkpath(folder);
        QFile f(items->legacyItemPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nExec=/old/vantaloop\n");
    }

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

TEST_F(AutostartTest, EntrySwitchedOffByTheDesktopCountsAsDisabled) {
    StartupManager::shared().enableLaunchAtLogin();
    QFile f(items->entryPath());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("Hidden=true\n");
    f.close();
    EXPECT_FALSE(StartupManager::shared().isLaunchAtLoginEnabled());
}

TEST_F(AutostartTest, EnablingRemovesTheEarlierEntryFirst) {
    touchLegacy();
    StartupManager::shared().enableLaunchAtLogin();
    EXPECT_FALSE(QFile::exists(items->legacyItemPath()));
    EXPECT_TRUE(QFile::exists(items->entryPath()));
}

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
    EXPECT_EQ(out.rfind("Failed to add to startup items: ", 0), 0u) << out;
    EXPECT_FALSE(StartupManager::shared().isLaunchAtLoginEnabled());
}

} // namespace
