// The persisted records and the small value types the store hands out.
#include "Gestures/SwiftMouseGesture.h"
#include "Gestures/SwiftShortcut.h"
#include "Store/LinkShortcut.h"
#include "Store/RecordJson.h"
#include "Store/SpaceTable.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace vl;

namespace {

// These tests check the record types without opening a store: display strings, conversion from raw
// numbers and names, equality with hashing, and JSON reading and writing. Two ways of reading
// recur. Strict readers return nothing for a value out of range, while lenient ones fall back to a
// default so that a stored row stays usable. The two helpers supply a fixed key naming and turn
// literal text into a JSON object.
QString symbolName(quint16 code) {
    switch (code) {
    case 0:
        return "A";
    case 49:
        return "␣";
    default:
        return "?";
    }
}

// Text that does not parse gives an empty object, so a typing error in a literal shows up as
// missing fields and not as a parse error.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

} // namespace

TEST(StoreRecords, ShortcutDisplayStringNamesModifiersAsOnAPcKeyboard) {
    struct Case {
        quint64 flags;
        quint16 key;
        const char* expected;
    };
    // The modifiers come out in the fixed order Super, Ctrl, Alt, Shift, whatever order the flags
    // were combined in.
    const Case cases[] = {
        {0, 0, "A"},
        {kShiftFlag | kOptionFlag | kControlFlag | kCommandFlag, 49, "Super+Ctrl+Alt+Shift+␣"},
        {kCommandFlag | 0x10000, 0, "Super+A"}, // other bits are ignored
        {kOptionFlag | kShiftFlag, 0, "Alt+Shift+A"},
        {kControlFlag, 10, "Ctrl+?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkShortcut({c.key, c.flags, LinkType::web}).displayString(symbolName),
                  QString(c.expected));
    EXPECT_EQ(LinkShortcut({49, kCommandFlag | kShiftFlag, LinkType::application}).displayString(),
              QString("Super+Shift+␣"));
}

TEST(StoreRecords, RawValuesBuildCasesOnlyInRangeAndStoredValuesReadLeniently) {
    EXPECT_EQ(linkTypeFromRaw(3), LinkType::web);
    EXPECT_FALSE(linkTypeFromRaw(4).has_value());
    EXPECT_EQ(linkTypeFromStored(7), LinkType::application);
    EXPECT_FALSE(spaceFocusModeFromRaw(3).has_value());
    // Here 3 and -1 are out of range and fall back to keep, while the strict reader above refuses
    // 3.
    for (int raw : {0, 3, -1})
        EXPECT_EQ(spaceFocusModeFromStored(raw), SpaceFocusMode::keep);
    EXPECT_EQ(spaceFocusModeFromStored(2), SpaceFocusMode::disable);
    EXPECT_EQ(kAllSpaceFocusModes.front(), SpaceFocusMode::keep);
    EXPECT_EQ(swiftMouseGestureFromRaw("downRight"), SwiftMouseGesture::downRight);
    EXPECT_FALSE(swiftMouseGestureFromRaw("sideways").has_value());
    EXPECT_EQ(rawValue(SwiftShortcut::escape), "Esc");
    // Names are matched with their case, so the lower-case spelling is not accepted.
    EXPECT_FALSE(swiftShortcutFromRaw("command").has_value());
}

TEST(StoreRecords, SnapshotsDifferingInATitleOrScreenOrderAreUnequal) {
    SpaceTable a;
    a.screens = {{0, QRectF(0, 0, 10, 10), true}, {1, QRectF(10, 0, 10, 10), false}};
    a.windows = {{"b", "n", QRectF(0, 0, 1, 1), 0, false, QString("t"), {}}};
    SpaceTable b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.windows[0].title = QString("u");
    EXPECT_NE(a, b);
    b = a;
    std::swap(b.screens[0], b.screens[1]);
    EXPECT_NE(a, b);
    // Rectangles compare standardized, and minus zero hashes like zero.
    ScreenInfo negative{0, QRectF(10, 0, -10, 5), false};
    ScreenInfo normalized{0, QRectF(0, 0, 10, 5), false};
    EXPECT_EQ(negative, normalized);
    EXPECT_EQ(qHash(negative), qHash(normalized));
    EXPECT_EQ(qHash(ScreenInfo{0, QRectF(-0.0, 0, 1, 1), false}),
              qHash(ScreenInfo{0, QRectF(0.0, 0, 1, 1), false}));
}

TEST(StoreRecords, WholeRecordJsonRoundTripsAndAppliesItsReadingRules) {
    const PanelTable panel{4, "P", true, 2, 1, std::nullopt, false};
    const auto panelBack = RecordJson::panelFromJson(RecordJson::toJson(panel));
    ASSERT_TRUE(panelBack);
    EXPECT_EQ(panelBack->parentId, 2);
    // An absent width leaves its key out of the object altogether.
    EXPECT_FALSE(RecordJson::toJson(panel).contains("panelWidth"));

    LinkTable link;
    link.path = "https://x.test";
    link.linkType = LinkType::web;
    link.title = "X";
    const auto linkBack = RecordJson::linkFromJson(RecordJson::toJson(link));
    ASSERT_TRUE(linkBack);
    EXPECT_EQ(linkBack->title, QString("X"));
    EXPECT_FALSE(linkBack->windowState.has_value());

    // Link type 9 is unknown and reads as application, but the rest of the shortcut is kept.
    EXPECT_EQ(RecordJson::shortcutFromJson(json(R"({"keyCode":3,"flags":1048576,"linkType":9})")),
              (LinkShortcut{3, kCommandFlag, LinkType::application}));
    // A key code must fit 16 bits, at most 65535. Refusing 70000 keeps it from wrapping round to
    // 4464, which would be a different key.
    EXPECT_FALSE(RecordJson::shortcutFromJson(json(R"({"keyCode":70000,"flags":0,"linkType":0})")));

    // Focus 5 falls back to keep and the missing version reads as 1.
    const auto space = RecordJson::spaceFromJson(
        json(R"({"id":1,"name":"S","orderIndex":0,"focus":5,"screens":[],"windows":[]})"));
    ASSERT_TRUE(space);
    EXPECT_EQ(space->focus, SpaceFocusMode::keep);
    EXPECT_EQ(space->version, 1);
    // The screens key is required: without it the whole record is refused, although an empty list
    // is accepted above.
    EXPECT_FALSE(RecordJson::spaceFromJson(json(R"({"id":1,"name":"S","orderIndex":0,"windows":[]})")));
}
