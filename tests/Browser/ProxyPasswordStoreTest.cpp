// The proxy password in the keyring for real (the test desktop runs an unlocked keyring
// daemon on its session bus), and the path without any keyring.
#include "Browser/ProxyPasswordStore.h"
#include "Base/SettingsStore.h"
#include "Browser/ProxySettings.h"
#include "support/KeyringTurn.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <csignal>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

using namespace vl;

namespace {

using Status = ProxyPasswordStore::Status;

ProxyPasswordStore::Result wait(const std::function<void(ProxyPasswordStore::Done)>& start) {
    std::optional<ProxyPasswordStore::Result> result;
    start([&](const ProxyPasswordStore::Result& r) { result = r; });
    EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }, 20000));
    return result.value_or(ProxyPasswordStore::Result{Status::failed, {}, "no answer"});
}

// The keyring daemon on the session bus, frozen (SIGSTOP) for as long as this lives: it then
// takes calls and answers none, as a keyring waiting to be unlocked does. Always let go again,
// also when the test fails half way. Only while the test has the keyring alone.
class FrozenKeyring {
public:
    FrozenKeyring() {
        auto* bus = QDBusConnection::sessionBus().interface();
        if (!bus) return;
        const auto pid = bus->servicePid(QStringLiteral("org.freedesktop.secrets"));
        if (!pid.isValid() || pid.value() == 0) return;
        if (::kill(pid_t(pid.value()), SIGSTOP) == 0) pid_ = pid_t(pid.value());
    }
    ~FrozenKeyring() { thaw(); }
    FrozenKeyring(const FrozenKeyring&) = delete;
    FrozenKeyring& operator=(const FrozenKeyring&) = delete;
    bool frozen() const { return pid_ > 0; }
    void thaw() {
        if (pid_ > 0) ::kill(std::exchange(pid_, 0), SIGCONT);
    }

private:
    pid_t pid_ = 0;
};

class ProxyPasswordStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        settingsPath_ = dir_.filePath("defaults.json");
        settings_ = std::make_unique<SettingsStore>(settingsPath_);
    }
    std::unique_ptr<ProxyPasswordStore> makeStore() {
        return std::make_unique<ProxyPasswordStore>(service_, QStringLiteral("launcherProxyPassword"),
                                                    *settings_);
    }
    QByteArray settingsFile() {
        settings_->sync();
        QFile file(settingsPath_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    QString settingsPath_;
    std::unique_ptr<SettingsStore> settings_;
    // Our own item, never the user's.
    QString service_ = "vantaloop-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

} // namespace

TEST_F(ProxyPasswordStoreTest, StoresReadsMigratesAndDeletesInTheKeyring) {
    if (qEnvironmentVariable("VL_TEST_KEYRING") != "1")
        GTEST_SKIP() << "no test keyring (run under with-desktop.sh)";
    test::KeyringTurn turn(test::KeyringTurn::Use::shared);
    auto store = makeStore();
    EXPECT_EQ(wait([&](auto done) { store->read(done); }).status, Status::notFound);

    EXPECT_EQ(wait([&](auto done) { store->write("first secret", done); }).status, Status::ok);
    auto fresh = makeStore(); // another run reads what this one saved
    const auto read = wait([&](auto done) { fresh->read(done); });
    EXPECT_EQ(read.status, Status::ok);
    EXPECT_EQ(read.password, "first secret");
    EXPECT_EQ(fresh->currentPassword(), "first secret");
    EXPECT_FALSE(settingsFile().contains("first secret"));

    // A clear-text password of an older version moves into the keyring and leaves the settings.
    settings_->setValue(ProxySettings::legacyPasswordKey, QStringLiteral("old clear text"));
    const auto migrated = wait([&](auto done) { store->read(done); });
    EXPECT_EQ(migrated.status, Status::ok);
    EXPECT_FALSE(migrated.keptInSettings);
    EXPECT_EQ(migrated.password, "old clear text");
    EXPECT_FALSE(settings_->contains(ProxySettings::legacyPasswordKey));
    EXPECT_FALSE(settingsFile().contains("old clear text"));
    auto again = makeStore();
    EXPECT_EQ(wait([&](auto done) { again->read(done); }).password, "old clear text");

    EXPECT_EQ(wait([&](auto done) { store->remove(done); }).status, Status::ok);
    EXPECT_EQ(store->currentPassword(), "");
    auto afterRemoval = makeStore();
    EXPECT_EQ(wait([&](auto done) { afterRemoval->read(done); }).status, Status::notFound);
}

// A keyring slower than the first wait (one waiting to be unlocked): the store says so, goes on
// waiting, and takes the late answer in.
TEST_F(ProxyPasswordStoreTest, ALateKeyringAnswerIsTakenInAfterTheSlowKeyringIsTold) {
    if (qEnvironmentVariable("VL_TEST_KEYRING") != "1")
        GTEST_SKIP() << "no test keyring (run under with-desktop.sh)";
    test::KeyringTurn turn(test::KeyringTurn::Use::alone);
    auto saver = makeStore();
    ASSERT_EQ(wait([&](auto done) { saver->write("late secret", done); }).status, Status::ok);

    auto store = makeStore(); // a fresh run that has yet to read it
    int slowTold = 0;
    QObject::connect(store.get(), &ProxyPasswordStore::keyringSlow, [&] { ++slowTold; });
    std::optional<ProxyPasswordStore::Result> result;
    {
        FrozenKeyring keyring;
        if (!keyring.frozen()) GTEST_SKIP() << "the keyring daemon's process is not known";
        store->read([&](const ProxyPasswordStore::Result& r) { result = r; });
        ASSERT_TRUE(test::waitUntil([&] { return slowTold > 0 || result.has_value(); },
                                    ProxyPasswordStore::keyringSlowMs + 5000))
            << "neither an answer nor word of a slow keyring";
        ASSERT_FALSE(result.has_value()) << "a frozen keyring answered, status " << int(result->status)
                                         << ": " << result->detail.toStdString();
        EXPECT_EQ(slowTold, 1);
        EXPECT_EQ(store->currentPassword(), "");
    }
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }, 10000)) << "the late answer was lost";
    EXPECT_EQ(result->status, Status::ok) << result->detail.toStdString();
    EXPECT_EQ(result->password, "late secret");
    EXPECT_EQ(store->currentPassword(), "late secret");
    EXPECT_EQ(slowTold, 1);
}

// A read waiting on a slow keyring, and the user saves a new password or clears it meanwhile:
// the read's answer, when it comes, does not bring the old password back for this run. (The save
// or clear is answered first because no keyring is reachable at that moment: the frozen daemon
// would answer it only after the read.)
TEST_F(ProxyPasswordStoreTest, AnAnswerThatComesAfterASaveOrClearDoesNotReplaceIt) {
    if (qEnvironmentVariable("VL_TEST_KEYRING") != "1")
        GTEST_SKIP() << "no test keyring (run under with-desktop.sh)";
    test::KeyringTurn turn(test::KeyringTurn::Use::alone);
    auto saver = makeStore();
    ASSERT_EQ(wait([&](auto done) { saver->write("old secret", done); }).status, Status::ok);
    const struct {
        const char* name;
        std::function<void(ProxyPasswordStore&, ProxyPasswordStore::Done)> change;
        QString password; // the password this run knows afterwards
    } cases[] = {
        {"saved", [](ProxyPasswordStore& s, auto done) { s.write("new secret", done); }, "new secret"},
        {"cleared", [](ProxyPasswordStore& s, auto done) { s.remove(done); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = makeStore(); // a run that has yet to read it
        std::optional<ProxyPasswordStore::Result> read;
        {
            FrozenKeyring keyring;
            if (!keyring.frozen()) GTEST_SKIP() << "the keyring daemon's process is not known";
            store->read([&](const ProxyPasswordStore::Result& r) { read = r; });
            {
                const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
                const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
                qunsetenv("DBUS_SESSION_BUS_ADDRESS");
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
                wait([&](auto done) { c.change(*store, done); });
                qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
                qputenv("XDG_RUNTIME_DIR", runtime);
            }
            ASSERT_EQ(store->currentPassword(), c.password);
            EXPECT_FALSE(read.has_value());
        }
        ASSERT_TRUE(test::waitUntil([&] { return read.has_value(); }, 10000)) << "the keyring never answered";
        EXPECT_EQ(store->currentPassword(), c.password);
        EXPECT_EQ(read->password, c.password);
    }
}

// A session bus with no keyring on it: that is known at once (not after the bus's timeout),
// and the password still lasts for this run (it was kept nowhere).
TEST_F(ProxyPasswordStoreTest, AKeyringThatCannotSaveKeepsThePasswordForThisRun) {
    // A session bus of its own with nothing to start on it (the system's session setup would
    // start a keyring daemon there).
    const QString config = dir_.filePath("bus.conf");
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=" +
                   QFile::encodeName(dir_.path()) +
                   "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                   "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n");
    }
    QProcess bus;
    bus.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
    if (!bus.waitForStarted(10000)) GTEST_SKIP() << "no dbus-daemon";
    ASSERT_TRUE(test::waitUntil([&] { return bus.canReadLine(); }, 10000));
    const QByteArray address = bus.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    auto store = makeStore();
    const auto written = wait([&](auto done) { store->write("kept for now", done); });
    EXPECT_EQ(written.status, Status::noKeyring) << written.detail.toStdString();
    EXPECT_FALSE(written.detail.contains("kept for now"));
    EXPECT_EQ(store->currentPassword(), "kept for now");
    EXPECT_TRUE(store->isSessionOnly());
    EXPECT_FALSE(settingsFile().contains("kept for now"));

    // An older version's clear-text password the keyring would not take stays in the settings
    // (taken out, it would be lost at the next start) and lasts for this run.
    settings_->setValue(ProxySettings::legacyPasswordKey, QStringLiteral("old clear text"));
    settings_->sync();
    auto next = makeStore();
    const auto migrated = wait([&](auto done) { next->read(done); });
    EXPECT_NE(migrated.status, Status::ok);
    EXPECT_TRUE(migrated.keptInSettings);
    EXPECT_EQ(migrated.password, "old clear text");
    EXPECT_EQ(next->currentPassword(), "old clear text");
    EXPECT_EQ(settings_->stringValue(ProxySettings::legacyPasswordKey), QStringLiteral("old clear text"));
    bus.kill();
    bus.waitForFinished();
}

TEST_F(ProxyPasswordStoreTest, WithoutAKeyringThePasswordLivesForThisRunOnly) {
    // No session bus at all: nothing answers for a keyring. (Each test runs in a process of
    // its own under ctest, so no earlier test has connected to a bus.)
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path())); // no user bus there either
    auto store = makeStore();
    // Without a bus the keyring is not asked at all: the answer comes on the next turn of the
    // event loop, and no bus of the keyring library's own is started (which took half a
    // minute and outlived the app).
    std::optional<ProxyPasswordStore::Result> first;
    store->write("session only", [&](const ProxyPasswordStore::Result& r) { first = r; });
    QCoreApplication::processEvents();
    ASSERT_TRUE(first.has_value()) << "the keyring was waited for";
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    const auto written = *first;
    EXPECT_EQ(written.status, Status::noKeyring) << written.detail.toStdString();
    EXPECT_EQ(store->currentPassword(), "session only");
    EXPECT_TRUE(store->isSessionOnly());
    EXPECT_FALSE(settingsFile().contains("session only")); // never a file

    // A clear-text password lasts for this run and, with no keyring to hold it, stays where it
    // was: the next start still has it.
    settings_->setValue(ProxySettings::legacyPasswordKey, QStringLiteral("legacy"));
    settings_->sync();
    const auto migrated = wait([&](auto done) { store->read(done); });
    EXPECT_EQ(migrated.status, Status::noKeyring);
    EXPECT_TRUE(migrated.keptInSettings);
    EXPECT_EQ(migrated.password, "legacy");
    EXPECT_EQ(store->currentPassword(), "legacy");
    EXPECT_TRUE(store->isSessionOnly());
    EXPECT_EQ(settings_->stringValue(ProxySettings::legacyPasswordKey), QStringLiteral("legacy"));
}
