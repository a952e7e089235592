/*
 * Tests how the app restarts itself and when it reports its desktop permissions as complete. A
 * recording launcher, a manual clock and two callbacks stand in for real processes, time and
 * quitting, so the order of launch, lock release and termination can be read from lists. These
 * hooks are shared by the process and have to be cleared after use.
 */
#include "Services/AppManager.h"
#include "Base/AppIdentity.h"
#include "Platform/AppServices.h"
#include "Platform/CapabilityProbe.h"
#include "Services/PermissionManager.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

using namespace vl;

namespace {

class RecordingLauncher final : public ProcessLauncher {
public:
    bool succeed = true;
    QList<QStringList> started; // program followed by its arguments
    // Records the call even when it is told to fail, so started lists attempts and not successes.
    bool startDetached(const QString& program, const QStringList& arguments) override {
        started.append(QStringList{program} + arguments);
        return succeed;
    }
};

class AppManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProcessLauncher::setShared(launcher);
        AppManager::setTerminateHandler([this] { events << "terminate"; });
        AppManager::setBeforeRelaunch([this] { events << "release lock"; });
    }
    // The callbacks capture this fixture, so they must be gone before it is destroyed.
    void TearDown() override {
        ProcessLauncher::setShared(nullptr);
        AppManager::setTerminateHandler({});
        AppManager::setBeforeRelaunch({});
    }

    test::ScopedManualClock clock;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    QStringList events;
};

TEST_F(AppManagerTest, RestartStartsOurOwnExecutableThenQuitsAfterTheDelay) {
    AppManager::restart(0.3);
    ASSERT_EQ(launcher->started.size(), 1);
    EXPECT_EQ(launcher->started.front(), QStringList{AppIdentity::executablePath()});
    EXPECT_EQ(events, QStringList{"release lock"});
    // Time moves only through advance: at 0.29 s the app still runs, and the next 0.01 s completes
    // the delay of 0.3 s.
    clock->advance(0.29);
    EXPECT_EQ(events, QStringList{"release lock"});
    clock->advance(0.01);
    EXPECT_EQ(events, (QStringList{"release lock", "terminate"}));
}

// After "restart later" a restart for another reason (a new language) starts the installed
// version, not the one that runs.
TEST_F(AppManagerTest, RestartStartsAVersionInstalledMeanwhile) {
    AppManager::setRestartExecutable("/opt/app/versions/2.0/bin/vantaloop");
    AppManager::restart(0.3);
    // The path outlives the test, so it is cleared; the launcher has already been called by then.
    AppManager::setRestartExecutable({});
    ASSERT_EQ(launcher->started.size(), 1);
    EXPECT_EQ(launcher->started.front(), QStringList{"/opt/app/versions/2.0/bin/vantaloop"});
}

TEST_F(AppManagerTest, FailedRelaunchQuitsAtOnce) {
    launcher->succeed = false;
    AppManager::restart(0.3);
    EXPECT_EQ(events, (QStringList{"release lock", "terminate"}));
    // With no timer left, termination cannot run a second time later.
    EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST(PermissionManager, TrustedOnlyWithEveryCapability) {
    auto probe = std::make_shared<FixedCapabilityProbe>();
    CapabilityProbe::setShared(probe);
    EXPECT_FALSE(PermissionManager::shared().isAccessibilityTrusted());

    probe->set({true, true, true, true});
    EXPECT_TRUE(PermissionManager::shared().isAccessibilityTrusted());
    const QString allPresent = PermissionManager::shared().helpText();

    // The second and fourth capabilities are off, which gives the two names below in that order.
    probe->set({true, false, true, false});
    EXPECT_FALSE(PermissionManager::shared().isAccessibilityTrusted());
    EXPECT_EQ(probe->probe().missing(), (QStringList{"xinput22", "ewmhWindowManager"}));
    const QString help = PermissionManager::shared().helpText();
    EXPECT_NE(help, allPresent);
    EXPECT_EQ(help.count('\n'), 2) << help.toStdString(); // an intro and one line per missing piece
    EXPECT_FALSE(help.contains("vantaloop.permission")) << "every line has a text";

    probe->set({});
    const QString nothing = PermissionManager::shared().helpText();
    // All four are missing: an intro and four lines make five lines, hence four line breaks.
    EXPECT_EQ(nothing.count('\n'), 4);
    EXPECT_FALSE(nothing.contains("vantaloop.permission")) << nothing.toStdString();
    CapabilityProbe::setShared(nullptr);
}

} // namespace
