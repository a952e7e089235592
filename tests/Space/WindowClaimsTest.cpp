// Which live window each saved window of a snapshot takes as a restore starts, and which one a
// saved window takes later among newly opened windows.
#include "Space/WindowClaims.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <string>

using namespace vl;

namespace {

const QString term = QStringLiteral("org.example.Term");
const QString editor = QStringLiteral("org.example.Editor");
const QString files = QStringLiteral("org.gnome.Nautilus");

// A live window: its name (used as its number's label), application, first-shown order, title, frame.
struct Live {
    const char* name;
    QString app;
    std::int64_t order;
    std::optional<QString> title = std::nullopt;
    QRectF frame = QRectF(0, 0, 400, 300);
};

struct Saved {
    const char* name; // of the live window it was saved from, for reading the table
    QString app;
    qint64 screen = 0;
    std::optional<QString> title = std::nullopt;
    QRectF frame = QRectF(0, 0, 400, 300);
};

struct Case {
    const char* name;
    std::vector<Saved> saved;
    std::vector<Live> live; // front to back
    // Per saved window, the name of the live window it claims; "" for none.
    std::vector<std::string> expected;
    bool rightGone = false; // the right of the two screens side by side was unplugged
};

// Saved frames are relative to their screen: the left screen at 0,0, the right one at 1920,0.
const QRectF left1(100, 100, 400, 300), left2(700, 400, 400, 300), right1(60, 120, 400, 300),
    right2(600, 420, 400, 300), onRight1(1980, 120, 400, 300), edge1(1884, 120, 400, 300),
    edge2(1884, 420, 400, 300);

const Case cases[] = {
    // Four terminals opened A, D, B, C: A and B on the left monitor, C and D on the right one,
    // which is gone now; A and B were moved, the window manager pushed C and D to the left edge.
    // D, first shown after A, is D's own and is never given B's place.
    {"MonitorGoneTerminalsOpenedAcrossBothMonitors",
     {{"A", term, 0, {}, left1},
      {"D", term, 1, {}, right2},
      {"B", term, 0, {}, left2},
      {"C", term, 1, {}, right1}},
     {{"B", term, 2, {}, QRectF(900, 100, 400, 300)},
      {"A", term, 0, {}, QRectF(300, 500, 400, 300)},
      {"C", term, 3, {}, edge1},
      {"D", term, 1, {}, edge2}},
     {"A", "D", "B", "C"},
     true},
    // The same with a terminal opened on the left since: it is no saved window's.
    {"MonitorGoneAndATerminalOpenedSince",
     {{"A", term, 0, {}, left1},
      {"D", term, 1, {}, right2},
      {"B", term, 0, {}, left2},
      {"C", term, 1, {}, right1}},
     {{"E", term, 4, {}, QRectF(500, 300, 400, 300)},
      {"B", term, 2, {}, QRectF(900, 100, 400, 300)},
      {"A", term, 0, {}, QRectF(300, 500, 400, 300)},
      {"C", term, 3, {}, edge1},
      {"D", term, 1, {}, edge2}},
     {"A", "D", "B", "C"},
     true},
    // A snapshot of the left screen alone: the right screen's window, shown first, was never
    // saved; the left one is the record's, in its saved frame or only on its screen.
    {"CurrentScreenSnapshotLeavesTheOtherScreensWindow",
     {{"L", term, 0, {}, left1}},
     {{"R", term, 0, {}, onRight1}, {"L", term, 1, {}, left1}},
     {"L"}},
    {"CurrentScreenSnapshotWindowMovedOnItsScreen",
     {{"L", term, 0, {}, left1}},
     {{"R", term, 0, {}, onRight1}, {"L", term, 1, {}, left2}},
     {"L"}},
    // A window closed since: its record is the one left out, the others keep their own.
    {"AWindowClosedSince",
     {{"A", term, 0, {}, left1}, {"B", term, 0, {}, left2}, {"C", term, 1, {}, right1}},
     {{"C", term, 1, {}, onRight1}, {"B", term, 0, {}, left2}},
     {"", "B", "C"}},
    // Two windows of one application, each moved exactly into the other's saved frame.
    {"EachInTheOthersSavedFrame",
     {{"A", term, 0, {}, left1}, {"B", term, 0, {}, left2}},
     {{"A", term, 0, {}, left2}, {"B", term, 1, {}, left1}},
     {"A", "B"}},
    // Raising changes the front-to-back list, not the order the windows were first shown in.
    {"RaisedInAnotherOrder",
     {{"A", term}, {"B", term}, {"C", term}},
     {{"C", term, 2}, {"A", term, 0}, {"B", term, 1}},
     {"A", "B", "C"}},
    // A saved title takes the window of that title before the order hands out the others.
    {"TitlesFirstThenTheOrder",
     {{"notes", editor, 0, "notes"}, {"x", editor}, {"y", editor}},
     {{"x", editor, 0, "a.txt"}, {"notes", editor, 1, "notes"}, {"y", editor, 2, "b.txt"}},
     {"notes", "x", "y"}},
    {"SameTitleTwiceInShownOrder",
     {{"first", editor, 0, "a.txt"}, {"second", editor, 0, "a.txt"}},
     {{"second", editor, 5, "a.txt"}, {"first", editor, 3, "a.txt"}},
     {"first", "second"}},
    // A saved title no window has any more: that record takes a window by order all the same.
    {"TitleGoneTakesByOrder",
     {{"A", editor, 0, "gone"}, {"B", editor, 0, "b"}},
     {{"A", editor, 0, "renamed"}, {"B", editor, 1, "b"}},
     {"A", "B"}},
    // More saved windows than live ones: the first records take them, the rest get none.
    {"FewerLiveWindows",
     {{"A", term}, {"B", term}, {"C", term}},
     {{"B", term, 1}, {"A", term, 0}},
     {"A", "B", ""}},
    // A window opened since the capture is claimed by no record.
    {"AWindowOpenedSince",
     {{"A", term}, {"B", term}},
     {{"new", term, 2}, {"A", term, 0}, {"B", term, 1}},
     {"A", "B"}},
    // Applications stay apart, and a window of unknown order comes after the known ones.
    {"ApplicationsApartUnknownOrderLast",
     {{"E", editor}, {"A", term}, {"B", term}},
     {{"B", term, -1}, {"A", term, 4}, {"E", editor, 9}},
     {"E", "A", "B"}},
    // File-manager windows without a title are never claimed.
    {"UntitledFileManagerWindowsNever",
     {{"home", files, 0, "home"}, {"docs", files}},
     {{"untitled", files, 0, ""}, {"home", files, 1, "home"}, {"docs", files, 2, "docs"}},
     {"home", "docs"}},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class OwnWindows : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(OwnWindows, EachLiveWindowGoesToItsOwnSavedRecord) {
    const Case& c = GetParam();
    std::vector<LiveWindow> live;
    for (size_t i = 0; i < c.live.size(); ++i) {
        LiveWindow w;
        w.number = WindowNumber(i + 1);
        w.appId = c.live[i].app;
        w.clientOrder = c.live[i].order;
        w.title = c.live[i].title;
        w.frame = c.live[i].frame;
        live.push_back(w);
    }
    QList<WindowSnapshot> saved;
    for (const Saved& s : c.saved) {
        WindowSnapshot w;
        w.bundleIdentifier = s.app;
        w.screenIndex = s.screen;
        w.title = s.title;
        w.relativeFrame = s.frame;
        saved.append(w);
    }
    std::vector<ScreenRect> screens{{QRectF(0, 0, 1920, 1080), {}, 1, true}};
    std::map<qint64, int> mapping{{0, 0}};
    if (!c.rightGone) {
        screens.push_back({QRectF(1920, 0, 1920, 1080), {}, 1, false});
        mapping[1] = 1;
    }
    const auto claims = claimOwnWindows(saved, live, mapping, screens);
    ASSERT_EQ(claims.size(), c.expected.size());
    for (size_t i = 0; i < claims.size(); ++i) {
        const std::string got = claims[i] ? c.live[claims[i]->number - 1].name : "";
        EXPECT_EQ(got, c.expected[i]) << "saved window " << i << " (" << c.saved[i].name << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Space, OwnWindows, ::testing::ValuesIn(cases),
                         [](const auto& test) { return std::string(test.param.name); });

// A window opened for a saved window that claimed none: by title, then one already in the saved
// frame, then one on the saved screen, then the first shown; file-manager windows need a title.
TEST(NewWindows, TitleThenFrameThenScreenThenFirstShown) {
    const std::vector<ScreenRect> screens{{QRectF(0, 0, 1920, 1080), {}, 1, true},
                                          {QRectF(1920, 0, 1920, 1080), {}, 1, false}};
    const auto window = [](WindowNumber number, std::optional<QString> title, const QRectF& frame) {
        LiveWindow w;
        w.number = number;
        w.appId = term;
        w.title = std::move(title);
        w.frame = frame;
        return w;
    };
    const LiveWindow first = window(1, "one", QRectF(10, 10, 400, 300));
    const LiveWindow onScreen = window(2, "two", QRectF(2000, 10, 400, 300));
    const LiveWindow inFrame = window(3, "three", QRectF(2102, 98, 400, 300));
    const LiveWindow titled = window(4, "notes", QRectF(50, 50, 400, 300));
    const std::vector<const LiveWindow*> all{&first, &onScreen, &inFrame, &titled};
    WindowSnapshot saved;
    saved.bundleIdentifier = term;
    const QRectF target(2100, 100, 400, 300);

    saved.title = "notes";
    EXPECT_EQ(chooseNewWindow(saved, all, target, 1, screens), &titled);
    saved.title.reset();
    EXPECT_EQ(chooseNewWindow(saved, all, target, 1, screens), &inFrame);
    EXPECT_EQ(chooseNewWindow(saved, {&first, &onScreen}, target, 1, screens), &onScreen);
    EXPECT_EQ(chooseNewWindow(saved, {&onScreen, &first}, std::nullopt, std::nullopt, screens), &onScreen);
    EXPECT_EQ(chooseNewWindow(saved, {}, target, 1, screens), nullptr);

    saved.bundleIdentifier = files;
    const LiveWindow untitled = window(5, "", QRectF(2100, 100, 400, 300));
    EXPECT_EQ(chooseNewWindow(saved, {&untitled}, target, 1, screens), nullptr);
}
