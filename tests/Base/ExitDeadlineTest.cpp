#include "Base/ExitDeadline.h"
#include "Base/Debug.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <chrono>
#include <optional>

using namespace vl;
using namespace std::chrono_literals;

namespace {

// Stands in for the end of the process; put back to the real one afterwards.
class ExitDeadlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ExitDeadline::setEnding([this] {
            ended = ended + 1;
            writtenWhenEnded = written.load();
        });
    }
    void TearDown() override { ExitDeadline::setEnding(nullptr); }

    QString logText() const {
        QFile file(Debug::logFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    std::atomic<int> ended = 0;
    std::atomic<int> written = 0;
    std::atomic<int> writtenWhenEnded = -1;
};

} // namespace

TEST_F(ExitDeadlineTest, APassedDeadlineWritesWhatIsLeftThenLogsAndEndsOnce) {
    {
        const ExitDeadline holder([this] { written = written + 1; });
        ExitDeadline::start(1ms, QStringLiteral("teardown overran: test one"));
        ExitDeadline::start(1ms, QStringLiteral("a second deadline")); // one runs already
        ASSERT_TRUE(test::waitUntil([&] { return ended == 1; }));
    } // the holder goes after the deadline passed: it waits for nothing
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(writtenWhenEnded, 1); // written before the end
    EXPECT_TRUE(logText().contains(QStringLiteral("teardown overran: test one")));
    EXPECT_FALSE(logText().contains(QStringLiteral("a second deadline")));
}

TEST_F(ExitDeadlineTest, AHolderGoneInTimeEndsNothingAndWithoutOneNothingStarts) {
    {
        const ExitDeadline holder([this] { written = written + 1; });
        ExitDeadline::start(std::chrono::hours(1), QStringLiteral("never logged"));
    } // stops the running deadline at once, else this would wait an hour
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(written, 0);

    // No holder: nothing starts, so a deadline that would pass at once never does.
    ExitDeadline::start(0ms, QStringLiteral("never logged either"));
    { const ExitDeadline later; } // waits for a deadline wrongly started
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(logText().contains(QStringLiteral("never logged")));

    // A later holder can run a deadline again.
    {
        const ExitDeadline holder;
        ExitDeadline::start(1ms, QStringLiteral("teardown overran: test two"));
        ASSERT_TRUE(test::waitUntil([&] { return ended == 1; }));
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("teardown overran: test two")));
}
