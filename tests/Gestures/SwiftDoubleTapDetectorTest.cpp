/*
 * Checks the double-tap detector on its own, feeding it events with chosen times, so no input
 * system or real clock takes part. Most checks are rows of a table: small builders make key and
 * modifier events, join() strings them into one sequence, run() plays that into a fresh detector,
 * and the shortcuts recognised are compared with the expected list. The last three tests call the
 * detector directly because they look at its state between events: when a key was tapped, which
 * was tapped last, what is held and whether another key has cancelled the pair. Times are in
 * seconds.
 */
#include "Gestures/SwiftDoubleTapDetector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vl;

namespace {

constexpr std::uint64_t cmd = EventFlags::Command;
constexpr std::uint64_t ctl = EventFlags::Control;
constexpr std::uint64_t opt = EventFlags::Option;
constexpr std::uint64_t shf = EventFlags::Shift;
constexpr std::uint16_t esc = SwiftDoubleTapDetector::escapeKeyCode;
// The same code 0 sits in the events made by flags(), so the event type, not the code, separates
// the letter A from a modifier change.
constexpr std::uint16_t letterA = 0;
constexpr std::uint16_t letterC = 8;

// The arguments of one handleKeyEvent() call. The time stands first so that a row reads as a
// timeline, while run() passes it last.
struct Event {
    double at;
    EventType type;
    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;
};

// `held` is the whole mask after the change, not the key that changed: going from cmd | shf to cmd
// means Shift came up, and 0 means that everything is up.
Event flags(double at, std::uint64_t held) {
    return {at, EventType::FlagsChanged, 0, held};
}
// The mask stays 0 even inside a chord. In the Command+C rows only the earlier FlagsChanged event
// tells the detector that Command is down.
Event down(double at, std::uint16_t key) {
    return {at, EventType::KeyDown, key, 0};
}
Event up(double at, std::uint16_t key) {
    return {at, EventType::KeyUp, key, 0};
}
// A modifier pressed at `at` and released 0.05 s later.
std::vector<Event> tap(double at, std::uint64_t modifier) {
    // Each tap lasts the same 0.05 s, so the distance between two tap() start times is also the
    // distance between their releases, which is what the detector measures.
    return {flags(at, modifier), flags(at + 0.05, 0)};
}
// Escape is an ordinary key, so its tap is a key-down and a key-up instead of two mask changes.
std::vector<Event> tapEscape(double at) {
    return {down(at, esc), up(at + 0.05, esc)};
}
// Appends the parts in the order given and does not sort them, so a caller has to list them by
// time.
std::vector<Event> join(std::initializer_list<std::vector<Event>> parts) {
    std::vector<Event> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One row of the table. `expected` lists the shortcuts in the order they are recognised, and an
// empty list means that none may be. Rows are filled by position, so one that sets
// resetAfterAction must also spell out the detection time before it.
struct Case {
    std::string name;
    std::vector<Event> events;
    std::vector<SwiftShortcut> expected;
    double detection = 0.5;
    // What the action dispatcher does after announcing; a disabled feature does not reset.
    bool resetAfterAction = true;
};

// Plays one row into a new detector, so no tap or held key leaks from one row into the next.
std::vector<SwiftShortcut> run(const Case& c) {
    // The detection time is handed over as a function that reads the row when called. It refers to
    // `c`, which outlives the detector here.
    SwiftDoubleTapDetector detector([&c] { return c.detection; });
    std::vector<SwiftShortcut> recognised;
    for (const Event& e : c.events) {
        if (auto shortcut = detector.handleKeyEvent(e.type, e.keyCode, e.flags, e.at)) {
            recognised.push_back(*shortcut);
            // The reset uses up both taps. With releases at 0.05, 0.15 and 0.25 the second one
            // fires; after a reset the third only starts a new pair, while without it the third
            // pairs with the second and fires again.
            if (c.resetAfterAction) detector.resetState();
        }
    }
    return recognised;
}

// Built once, on the first call. A name starting with "..." continues the row before it. The limit
// is strict: releases at 1.0 and 1.5 are exactly 0.5 s apart and give nothing, while 1.0 and
// 1.4375 give a pair. A release that comes too late is kept as a first tap: with releases at 0.05,
// 0.65 and 0.95 the first gap of 0.6 s fails and the second of 0.3 s succeeds.
const std::vector<Case>& cases() {
    static const std::vector<Case> table{
        {"Command twice, releases 0.3 s apart",
         join({tap(0.0, cmd), tap(0.3, cmd)}),
         {SwiftShortcut::command}},
        {"each watched modifier and Escape",
         join({tap(0, ctl), tap(0.2, ctl), tap(1, opt), tap(1.2, opt), tap(2, shf), tap(2.2, shf),
               tapEscape(3), tapEscape(3.2)}),
         {SwiftShortcut::control, SwiftShortcut::option, SwiftShortcut::shift, SwiftShortcut::escape}},
        {"0.6 s apart: nothing, the second release starts a new pair",
         join({tap(0.0, cmd), tap(0.6, cmd), tap(0.9, cmd)}),
         {SwiftShortcut::command}},
        {"releases exactly the detection time apart do not count",
         join({tap(0.95, cmd), tap(1.45, cmd)}),
         {}},
        {"just inside the detection time",
         join({tap(0.95, cmd), tap(1.3875, cmd)}),
         {SwiftShortcut::command}},
        {"the detection time applies as it is read at the second release",
         join({tap(0.0, cmd), tap(0.8, cmd)}),
         {SwiftShortcut::command},
         1.0},
        {"no detection time: nothing is ever recognised", join({tap(0.0, cmd), tap(0.1, cmd)}), {}, 0.0},
        {"Command, Shift, Command", join({tap(0.0, cmd), tap(0.1, shf), tap(0.2, cmd)}), {}},
        {"Command, the letter A, Command",
         join({tap(0.0, cmd), {down(0.1, letterA), up(0.12, letterA)}, tap(0.2, cmd)}),
         {}},
        {"a chord between the taps",
         join({tap(0.0, cmd),
               {flags(0.1, ctl), flags(0.12, ctl | shf), flags(0.15, ctl), flags(0.17, 0)},
               tap(0.25, cmd)}),
         {}},
        {"Command held, Shift tapped twice, Command released",
         {flags(0.0, cmd), flags(0.05, cmd | shf), flags(0.1, cmd), flags(0.15, cmd | shf), flags(0.2, cmd),
          flags(0.25, 0)},
         {}},
        {"... and the final Command release is no first tap",
         {flags(0.0, cmd), flags(0.05, cmd | shf), flags(0.1, cmd), flags(0.15, cmd | shf), flags(0.2, cmd),
          flags(0.25, 0), flags(0.3, cmd), flags(0.35, 0)},
         {}},
        {"Command and Shift released together: no tap of Shift",
         join({{flags(0.0, cmd), flags(0.05, cmd | shf), flags(0.1, 0)}, tap(0.2, shf)}),
         {}},
        {"... nor of Command",
         join({{flags(0.0, cmd), flags(0.05, cmd | shf), flags(0.1, 0)}, tap(0.2, cmd)}),
         {}},
        {"Command+C, then one Command tap: the chord's release is no first tap",
         join({{flags(0.0, cmd), down(0.05, letterC), up(0.08, letterC), flags(0.1, 0)}, tap(0.3, cmd)}),
         {}},
        {"... two taps after the chord are a pair",
         join({{flags(0.0, cmd), down(0.05, letterC), up(0.08, letterC), flags(0.1, 0)},
               tap(0.3, cmd),
               tap(0.5, cmd)}),
         {SwiftShortcut::command}},
        {"Control+Shift released in turn, then one Control tap",
         join({{flags(0.0, ctl), flags(0.05, ctl | shf), flags(0.1, ctl), flags(0.15, 0)}, tap(0.3, ctl)}),
         {}},
        {"typing, then Control tapped twice",
         join({{down(0.0, letterA), up(0.02, letterA)}, tap(0.1, ctl), tap(0.3, ctl)}),
         {SwiftShortcut::control}},
        {"Control+Escape, then one Escape tap",
         join({{flags(0.0, ctl), down(0.05, esc), up(0.08, esc), flags(0.1, 0)}, tapEscape(0.2)}),
         {}},
        {"... nor one Control tap",
         join({{flags(0.0, ctl), down(0.05, esc), up(0.08, esc), flags(0.1, 0)}, tap(0.2, ctl)}),
         {}},
        {"Escape held while Control is tapped, then one tap of either",
         join({{down(0.0, esc), flags(0.05, ctl), flags(0.08, 0), up(0.1, esc)},
               tapEscape(0.2),
               tap(0.3, ctl)}),
         {}},
        {"auto-repeated key-downs between taps cancel like any key-down",
         join({tap(0.0, cmd), {down(0.1, letterA), down(0.13, letterA), up(0.15, letterA)}, tap(0.2, cmd)}),
         {}},
        {"a held Escape repeats without cancelling its own tap",
         join({tapEscape(0.0), {down(0.1, esc), down(0.13, esc), up(0.16, esc)}}),
         {SwiftShortcut::escape}},
        {"three taps run once, four taps twice",
         join({tap(0.0, cmd), tap(0.2, cmd), tap(0.4, cmd), tap(2.0, cmd), tap(2.2, cmd), tap(2.4, cmd),
               tap(2.6, cmd)}),
         {SwiftShortcut::command, SwiftShortcut::command, SwiftShortcut::command}},
        {"without a reset (a disabled feature) the held state stays and the next release fires again",
         join({tap(0.0, cmd), tap(0.1, cmd), tap(0.2, cmd)}),
         {SwiftShortcut::command, SwiftShortcut::command},
         0.5,
         false},
        {"Escape after typing: nothing until a flags change finds no modifier held",
         join({{down(0.0, letterA), up(0.02, letterA)}, tapEscape(0.1), tapEscape(0.2)}),
         {}},
        {"... such as Caps Lock",
         join({{down(0.0, letterA), up(0.02, letterA), flags(0.05, EventFlags::AlphaShift)},
               tapEscape(0.1),
               tapEscape(0.2)}),
         {SwiftShortcut::escape}},
        {"a modifier going down cancels a pending Escape tap",
         join({tapEscape(0.0), tap(0.1, shf), tapEscape(0.2)}),
         {}},
        {"an Escape tap between Command taps", join({tap(0.0, cmd), tapEscape(0.1), tap(0.2, cmd)}), {}},
    };
    return table;
}

} // namespace

TEST(SwiftDoubleTapDetector, EventSequences) {
    for (const Case& c : cases()) {
        // Adds the row's name to a failure message; since EXPECT_EQ does not stop the test, the
        // remaining rows still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c), c.expected);
    }
}

TEST(SwiftDoubleTapDetector, StaleTapsAreForgottenWhenNothingIsHeld) {
    SwiftDoubleTapDetector detector([] { return 0.5; });
    detector.handleFlagsChanged(cmd, 0.0);
    detector.handleFlagsChanged(0, 0.1);
    // The recorded time is that of the release at 0.1, not of the press at 0.0.
    EXPECT_EQ(detector.tapTime(SwiftShortcut::command), 0.1);
    EXPECT_EQ(detector.lastTapped(), SwiftShortcut::command);
    // Within twice the detection time the tap is kept; past it, the next flags change drops it.
    detector.handleFlagsChanged(EventFlags::AlphaShift, 1.1);
    EXPECT_EQ(detector.tapTime(SwiftShortcut::command), 0.1);
    // The tap is now 1.1 s old, past the limit of 2 × 0.5 = 1.0 s. At the previous change it was
    // exactly 1.0 s old, which still counted as within.
    detector.handleFlagsChanged(0, 1.2);
    EXPECT_EQ(detector.tapTime(SwiftShortcut::command), SwiftDoubleTapDetector::noTap);
}

TEST(SwiftDoubleTapDetector, AnotherKeyClearsThePendingTapsButNotTheHeldState) {
    SwiftDoubleTapDetector detector([] { return 0.5; });
    detector.handleFlagsChanged(opt, 0.0);
    detector.handleFlagsChanged(0, 0.1);
    detector.handleFlagsChanged(ctl, 0.2);
    detector.handleOtherKeyDown(0.25); // e.g. a launcher link hotkey fired
    EXPECT_TRUE(detector.otherKeyPressed());
    EXPECT_FALSE(detector.lastTapped());
    EXPECT_TRUE(detector.isHeld(SwiftShortcut::control));
    // Control held through the hotkey was a chord: its release records no tap, and
    // everything being up ends the cancel.
    EXPECT_FALSE(detector.handleFlagsChanged(0, 0.3));
    EXPECT_FALSE(detector.otherKeyPressed());
    EXPECT_FALSE(detector.lastTapped());
    // Two clean taps, released at 0.4 and 0.5. Had the chord's release at 0.3 counted as a first
    // tap, the release at 0.4 would already have made a pair.
    EXPECT_EQ(detector.handleFlagsChanged(ctl, 0.35), std::nullopt);
    EXPECT_EQ(detector.handleFlagsChanged(0, 0.4), std::nullopt);
    EXPECT_EQ(detector.handleFlagsChanged(ctl, 0.45), std::nullopt);
    EXPECT_EQ(detector.handleFlagsChanged(0, 0.5), SwiftShortcut::control);
}

TEST(SwiftDoubleTapDetector, AForgottenTapNeverLooksRecentOnAClockThatStartsAtZero) {
    SwiftDoubleTapDetector detector([] { return 0.5; });
    detector.handleFlagsChanged(cmd, 0.0);
    detector.handleFlagsChanged(0, 0.01); // Command is the last tapped key...
    detector.handleFlagsChanged(cmd, 0.02);
    detector.handleFlagsChanged(cmd | shf, 0.03); // ...Shift going down forgets its tap
    detector.handleFlagsChanged(cmd, 0.04);
    EXPECT_EQ(detector.tapTime(SwiftShortcut::command), SwiftDoubleTapDetector::noTap);
    // If a forgotten tap were stored as time 0, it would look just 0.05 s old at this release,
    // well inside 0.5 s. The noTap value keeps it out of reach on a clock that has barely started.
    EXPECT_EQ(detector.handleFlagsChanged(0, 0.05), std::nullopt);
}
