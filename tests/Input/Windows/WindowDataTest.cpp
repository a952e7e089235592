/*
 * Pins down which parts of a window record decide equality and hashing. The tests start from one
 * filled-in record, alter copies of it and compare them with == or !=. Where two records must be
 * equal their hashes are compared too, because an unordered set relies on equal records hashing
 * alike.
 */
#include "Input/Windows/WindowData.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>
#include <vector>

using vl::WindowData;

namespace {
WindowData sample() {
    WindowData d;
    d.pid = 42;
    d.wid = 7;
    d.app = "Editor";
    d.bundleIdentifier = "org.example.Editor";
    d.bounds = {10, 20, 800, 600};
    d.layer = 0;
    d.title = "notes.txt";
    return d;
}
} // namespace

TEST(WindowData, ElementAndStateFlagsTakeNoPartInIdentity) {
    WindowData minimized = sample();
    minimized.isMinimized = true;
    // A non-zero element handle and a raised flag are set together; either one leaking into == or
    // hash() would fail the checks below.
    minimized.element = 7;
    WindowData timedOut = sample();
    timedOut.isTimeout = true;
    EXPECT_EQ(minimized, sample());
    EXPECT_EQ(timedOut, sample());
    EXPECT_EQ(minimized.hash(), sample().hash());
    EXPECT_EQ(timedOut.hash(), sample().hash());
}

TEST(WindowData, EveryIdentifyingFieldMatters) {
    const std::vector<std::function<void(WindowData&)>> changes = {
        [](WindowData& d) { d.pid = 43; },
        [](WindowData& d) { d.wid = 8; },
        [](WindowData& d) { d.app = "Other"; },
        [](WindowData& d) { d.bundleIdentifier.reset(); },
        [](WindowData& d) { d.bounds.setX(11); },
        [](WindowData& d) { d.bounds.setY(21); },
        [](WindowData& d) { d.bounds.setWidth(801); },
        [](WindowData& d) { d.bounds.setHeight(601); },
        [](WindowData& d) { d.layer = 3; },
        [](WindowData& d) { d.title = QString(); }, // empty is not absent
        [](WindowData& d) { d.title.reset(); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // Starting afresh for each change keeps the fields apart: a difference can come only from
        // the one field this round altered.
        WindowData changed = sample();
        changes[i](changed);
        EXPECT_NE(changed, sample()) << "change " << i;
    }
    // Tiny differences count too (Qt's own rectangle comparison is fuzzy).
    WindowData nudged = sample();
    // Doubles near 10 lie about 2e-15 apart, so 10 + 1e-12 is a distinct value that only an exact
    // comparison notices.
    nudged.bounds.setX(10 + 1e-12);
    EXPECT_NE(nudged, sample());
}

TEST(WindowData, NegativeZeroEqualsZeroAndHashesAlike) {
    WindowData a = sample();
    a.bounds = {0.0, 0.0, 100, 100};
    WindowData b = sample();
    // -0.0 == 0.0 although their bits differ, so a hash taken over the raw bits would separate two
    // equal records and the set below would keep both.
    b.bounds = {-0.0, -0.0, 100, 100};
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    std::unordered_set<WindowData> set{a, b};
    EXPECT_EQ(set.size(), 1u);
}

TEST(WindowData, RecordsWithoutNumberOfTheSameWindowAreEqual) {
    WindowData a = sample();
    a.wid = 0;
    WindowData b = a;
    // With wid 0 the remaining fields decide alone, and a different element handle still does not
    // separate the records.
    b.element = 99;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
}
