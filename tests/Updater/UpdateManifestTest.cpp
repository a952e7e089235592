/*
 * Checks how parseManifest turns the bytes of an update manifest into either a manifest or a kind
 * of failure. The tests start from one valid JSON object, change it where needed, serialise it and
 * look at the parse result. Broken required values must leave the manifest empty and report
 * invalidStructure, text that isn't JSON reports notJson, and malformed notes cost only the notes.
 */
#include "Updater/UpdateManifest.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace vl::update;

namespace {

// 64 hex digits stand for 32 bytes, so this text parses to 32 bytes of 0xaa.
const QString digest = QString(64, 'a');

// Must stay valid as a whole: the refusal test changes one key per case, so a second bad value
// here would let those cases pass for the wrong reason.
QJsonObject goodManifest() {
    return QJsonObject{{"version", "2.1"},
                       {"url", "https://example.test/app-2.1.tar.xz"},
                       {"date", "2026-12-01"},
                       {"minOSVersion", "12"},
                       {"sha256", digest},
                       {"size", 1234},
                       {"notes", QJsonObject{{"en", "Fixes"}, {"de", "Korrekturen"}}}};
}

QByteArray bytes(const QJsonObject& object) {
    return QJsonDocument(object).toJson();
}

} // namespace

TEST(UpdateManifest, ReadsAValidManifest) {
    const ManifestParse parse = parseManifest(bytes(goodManifest()));
    // Stops the test here on failure, since the lines below dereference the optional.
    ASSERT_TRUE(parse.manifest.has_value());
    EXPECT_EQ(parse.manifest->version, "2.1");
    EXPECT_EQ(parse.manifest->size, 1234);
    EXPECT_EQ(parse.manifest->sha256, QByteArray(32, char(0xaa)));
    EXPECT_EQ(parse.manifest->notes.value("de"), "Korrekturen");
}

TEST(UpdateManifest, RefusesMissingWrongOrUnsafeValues) {
    struct Case {
        const char* what;
        const char* key;
        QJsonValue value; // Undefined removes the key
    };
    const Case cases[] = {
        {"missing version", "version", QJsonValue::Undefined},
        {"number version", "version", 2},
        {"path in version", "version", "9.9/../x"},
        {"five-piece version", "version", "1.2.3.4.5"},
        {"missing url", "url", QJsonValue::Undefined},
        {"http url", "url", "http://example.test/a.tar.xz"},
        {"file url", "url", "file:///tmp/a.tar.xz"},
        {"not an address", "url", "not a url"},
        {"missing date", "date", QJsonValue::Undefined},
        {"number minOSVersion", "minOSVersion", 12},
        {"missing sha256", "sha256", QJsonValue::Undefined},
        {"short sha256", "sha256", "abcd"},
        {"non-hex sha256", "sha256", QString(64, 'g')},
        {"missing size", "size", QJsonValue::Undefined},
        {"text size", "size", "1234"},
        {"zero size", "size", 0},
        {"negative size", "size", -5},
        {"fractional size", "size", 12.5},
    };
    // Each round starts from a fresh valid object, so one case's change can't carry over into the
    // next.
    for (const Case& c : cases) {
        QJsonObject object = goodManifest();
        if (c.value.isUndefined())
            object.remove(c.key);
        else
            object.insert(c.key, c.value);
        const ManifestParse parse = parseManifest(bytes(object));
        EXPECT_FALSE(parse.manifest.has_value()) << c.what;
        EXPECT_EQ(parse.failure, ManifestParse::Failure::invalidStructure) << c.what;
    }
}

TEST(UpdateManifest, TellsNonJsonApartFromABadStructure) {
    const ManifestParse notJson = parseManifest("<html>oops</html>");
    EXPECT_EQ(notJson.failure, ManifestParse::Failure::notJson);
    EXPECT_FALSE(notJson.description.isEmpty());
    // This is well-formed JSON, but its top level is an array instead of an object, so it counts
    // as a structure failure.
    EXPECT_EQ(parseManifest("[1, 2]").failure, ManifestParse::Failure::invalidStructure);
}

TEST(UpdateManifest, NotesCountOnlyAsAnObjectOfTexts) {
    QJsonObject object = goodManifest();
    // One number among the texts empties the whole map, the valid "en" entry included, while the
    // manifest itself is still accepted.
    object.insert("notes", QJsonObject{{"en", "Fixes"}, {"de", 3}});
    EXPECT_TRUE(parseManifest(bytes(object)).manifest->notes.isEmpty());
    object.insert("notes", "just text");
    EXPECT_TRUE(parseManifest(bytes(object)).manifest->notes.isEmpty());
}
