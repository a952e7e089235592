/*
 * Checks when DailyTaskManager::run executes a task, judged by the last run time kept in the
 * settings under a key formed from the task's name. The table test plants a record relative to a
 * manual clock, runs once, and looks at both the run count and the record left behind. A second
 * test carries one record through several runs.
 */
#include "Services/DailyTaskManager.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vl;

namespace {

constexpr double day = 86'400.0;

struct Case {
    const char* name;
    // A double is an offset in seconds that the test adds to the current time, so -3600.0 becomes
    // an hour ago; a value of another type is stored unchanged.
    std::optional<QVariant> stored; // nothing = no record
    bool runs;
    friend std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }
};

class DailyTaskRules : public ::testing::TestWithParam<Case> {};

TEST_P(DailyTaskRules, RunsOnlyWhenDue) {
    test::ScopedSettings settings;
    test::ScopedManualClock clock;
    const double now = clock->now();
    const Case& c = GetParam();
    const QString key = DailyTaskManager::recordKey("AppOneDailyTask");
    if (c.stored)
        settings.store().setValue(key, c.stored->userType() == QMetaType::Double
                                           ? QVariant(now + c.stored->toDouble())
                                           : *c.stored);

    int runs = 0;
    // The task itself reads the record, which shows whether the new time was written before or
    // after it ran; -1 stands for no usable number.
    double recordedDuringTask = -1;
    DailyTaskManager::run("AppOneDailyTask", day, [&] {
        ++runs;
        recordedDuringTask = settings.store().doubleOr(key, -1);
    });

    EXPECT_EQ(runs, c.runs ? 1 : 0);
    if (c.runs) {
        // The task runs first; the time taken before it is stored after it.
        EXPECT_NE(recordedDuringTask, now);
        // The type is checked too, because a text or flag record has to be replaced by a real
        // number.
        EXPECT_EQ(settings.store().value(key).typeId(), QMetaType::Double);
        EXPECT_DOUBLE_EQ(settings.store().doubleOr(key, 0), now);
    } else {
        // The cases that do not run all hold a double, so the offset can be read here; a skipped
        // run must leave the record untouched.
        EXPECT_DOUBLE_EQ(settings.store().doubleOr(key, 0), now + c.stored->toDouble());
    }
}

// Offsets are relative to now.
INSTANTIATE_TEST_SUITE_P(Table, DailyTaskRules,
                         ::testing::Values(Case{"never_ran", std::nullopt, true},
                                           Case{"ran_an_hour_ago", QVariant(-3600.0), false},
                                           Case{"ran_a_second_short_of_a_day_ago", QVariant(-day + 1), false},
                                           Case{"ran_exactly_a_day_ago", QVariant(-day), true},
                                           Case{"ran_two_days_ago", QVariant(-2 * day), true},
                                           Case{"record_an_hour_in_the_future", QVariant(3600.0), true},
                                           Case{"record_is_text", QVariant(QStringLiteral("yesterday")),
                                                true},
                                           Case{"record_is_a_flag", QVariant(true), true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(DailyTaskManager, KeyIsFormedFromTheName) {
    EXPECT_EQ(DailyTaskManager::recordKey("VantaloopOneDailyTask"),
              "Task_VantaloopOneDailyTask_LastExecution");
}

TEST(DailyTaskManager, TwoStartsOnTheSameDayRunOnceThenAgainAfterADay) {
    test::ScopedSettings settings;
    test::ScopedManualClock clock;
    int runs = 0;
    auto task = [&] { ++runs; };
    DailyTaskManager::run("Check", day, task);
    clock->advance(3 * 3600);
    DailyTaskManager::run("Check", day, task);
    EXPECT_EQ(runs, 1);
    // The remaining 21 hours bring the age to exactly 86400 s, and a record exactly one interval
    // old is already due.
    clock->advance(day - 3 * 3600);
    DailyTaskManager::run("Check", day, task);
    EXPECT_EQ(runs, 2);
}

} // namespace
