// The JSON text of a snapshot's screens and windows columns.
#include "Store/SnapshotJson.h"

#include <gtest/gtest.h>

using namespace vl;

// Pins the JSON text that SnapshotJson writes for screens and windows, and what it takes back.
// Both directions return an optional: one unreadable element costs the caller the whole list,
// while an unknown key or a path holding a NUL does not. The cases run from a full round trip,
// through hand-written text that must be read or refused, to a value that cannot be written at
// all.
TEST(StoreSnapshotJson, ScreensAndWindowsRoundTripInTheirExactForm) {
    const QList<ScreenInfo> screens{{0, QRectF(0, 0, 1440, 900), true},
                                    {1, QRectF(1440, -100, 1920.5, 1080), false}};
    const QList<WindowSnapshot> windows{
        {"org.example.Editor",
         "Editor",
         QRectF(10, 20, 300, 200),
         1,
         true,
         QString("a/b"),
         {"/x", "/y"},
         true},
        {"org.example.Term", "Term", QRectF(0, 0, 1, 1), 0, false, std::nullopt, {}}};
    const auto screensText = SnapshotJson::encodeScreens(screens);
    const auto windowsText = SnapshotJson::encodeWindows(windows);
    ASSERT_TRUE(screensText && windowsText);
    // A rectangle is written as origin then size, [[x,y],[width,height]], and whole numbers carry
    // no decimal point: QRectF(0, 0, 1440, 900) gives [[0,0],[1440,900]].
    EXPECT_TRUE(screensText->contains(R"("frame":[[0,0],[1440,900]])"));
    EXPECT_FALSE(screensText->contains(' '));
    // The second window's unset title may not be written as null, yet the decoding below must
    // still give nullopt back.
    EXPECT_FALSE(windowsText->contains("null"));
    EXPECT_EQ(SnapshotJson::decodeScreens(*screensText), screens);
    EXPECT_EQ(SnapshotJson::decodeWindows(*windowsText), windows);
    // The front window's mark is kept; the other windows carry none (nor do older snapshots).
    EXPECT_EQ(windowsText->count("isFront"), 1);
    const auto decoded = SnapshotJson::decodeWindows(*windowsText);
    EXPECT_TRUE((*decoded)[0].isFront);
    EXPECT_FALSE((*decoded)[1].isFront);
    EXPECT_EQ(SnapshotJson::encodeScreens({}), QByteArray("[]"));
}

TEST(StoreSnapshotJson, ReaderAcceptsAnyKeyOrderUnknownKeysEscapedSlashesAndNullTitle) {
    const auto windows = SnapshotJson::decodeWindows(
        R"([{"projectPaths":["\/home\/u"],"title":null,"extra":1,"isMinimized":false,"screenIndex":0,)"
        R"("relativeFrame":[[1.5,2],[3,4]],"appName":"A","bundleIdentifier":"b"}])");
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 1);
    EXPECT_FALSE((*windows)[0].title.has_value());
    EXPECT_EQ((*windows)[0].projectPaths, QStringList{"/home/u"});
    // The second pair is a size and not the far corner: [[1.5,2],[3,4]] is 3 wide and 4 high.
    EXPECT_EQ((*windows)[0].relativeFrame, QRectF(1.5, 2, 3, 4));
}

// A path that holds a NUL names another file (the system reads it up to the NUL): left out.
TEST(StoreSnapshotJson, AProjectPathHoldingANulIsLeftOut) {
    const auto windows = SnapshotJson::decodeWindows(
        R"([{"projectPaths":["/etc/passwd\u0000.txt","/home/u"],"title":null,"isMinimized":false,)"
        R"("screenIndex":0,"relativeFrame":[[0,0],[1,1]],"appName":"A","bundleIdentifier":"b"}])");
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 1);
    EXPECT_EQ((*windows)[0].projectPaths, QStringList{"/home/u"});
}

TEST(StoreSnapshotJson, MalformedTextFailsTheWholeColumn) {
    // Values are not coerced: 1 is no boolean, 0.5 no index and "0" no number. The last entry has
    // a readable screen before the 7, so it also shows that no partial list is returned.
    const char* const badScreens[] = {
        "",
        "{oops",
        R"({"screenIndex":0})",
        R"([{"screenIndex":0,"frame":{"x":0,"y":0,"width":1,"height":1},"isPrimary":true}])",
        R"([{"screenIndex":0,"frame":[[0,0],[1]],"isPrimary":true}])",
        R"([{"screenIndex":0,"frame":[[0,0],[1,1]],"isPrimary":1}])",
        R"([{"screenIndex":0.5,"frame":[[0,0],[1,1]],"isPrimary":true}])",
        R"([{"screenIndex":null,"frame":[[0,0],[1,1]],"isPrimary":true}])",
        R"([{"frame":[[0,0],[1,1]],"isPrimary":true}])",
        R"([{"screenIndex":0,"frame":[["0",0],[1,1]],"isPrimary":true}])",
        R"([{"screenIndex":0,"frame":[[0,0],[1,1]],"isPrimary":true},7])",
    };
    for (const char* text : badScreens)
        EXPECT_FALSE(SnapshotJson::decodeScreens(text).has_value()) << text;
    EXPECT_FALSE(SnapshotJson::decodeWindows(
        R"([{"bundleIdentifier":"b","appName":"A","relativeFrame":[[0,0],[1,1]],"screenIndex":0,"isMinimized":false}])"));
    EXPECT_FALSE(SnapshotJson::decodeWindows(
        R"([{"bundleIdentifier":"b","appName":"A","relativeFrame":[[0,0],[1,1]],"screenIndex":0,"isMinimized":false,"title":5,"projectPaths":[]}])"));
    // An empty array is a valid column, and the caller can tell it from the nullopt of a failure.
    EXPECT_EQ(SnapshotJson::decodeScreens("[]"), QList<ScreenInfo>{});
}

TEST(StoreSnapshotJson, NonFiniteRectanglesCannotBeEncoded) {
    // JSON has no NaN, so the encoder returns nullopt rather than text that could not be read
    // back.
    EXPECT_FALSE(SnapshotJson::encodeScreens({{0, QRectF(0, 0, qQNaN(), 1), false}}).has_value());
}
