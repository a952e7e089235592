/*
 * Checks how launcher settings are read and registered, and how colours are turned into text and
 * back. The settings tests share a fixture that points the process-wide store at a file in a
 * temporary directory, write raw values there and read them through the typed readers. The colour
 * tests need no store and call the conversion functions directly.
 */
#include "Launcher/Data/LauncherSettings.h"

#include "Base/SettingsStore.h"
#include "Components/ColorHex.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <clocale>
#include <cmath>

using namespace vl;

namespace {

class LauncherSettings : public ::testing::Test {
protected:
    void SetUp() override { SettingsStore::useFile(dir.filePath("defaults.json")); }
    // TearDown runs before dir is destroyed, so the store leaves the temporary file before the
    // directory is deleted.
    void TearDown() override { SettingsStore::useFile({}); }
    SettingsStore& store() { return SettingsStore::shared(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(LauncherSettings, MissingKeysReadAsTheRegisteredDefaults) {
    // Before and after registration every reader gives the same answer.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass reads an empty store and the second reads what registration wrote at the
        // end of the first, so a reader's fallback and the registered value must agree.
        EXPECT_TRUE(isLauncherEnabled());
        EXPECT_EQ(readTabKeyType(), TabKeyType::bidirectional);
        EXPECT_EQ(readSearchScope(), SearchScope::allApps);
        EXPECT_EQ(resolveLinkTextColor(), QColor(Qt::white));
        EXPECT_EQ(readLinkTextColor(), QColor(Qt::white));
        EXPECT_TRUE(readAutoPanelTextColor());
        EXPECT_DOUBLE_EQ(readLinkOpacity(), 0.2);
        EXPECT_DOUBLE_EQ(readLinkIconSize(), 100);
        registerLauncherDefaults(store());
    }
    EXPECT_EQ(store().stringValue("launcherLinkTextColor"), "1.000000,1.000000,1.000000");
    EXPECT_DOUBLE_EQ(*store().doubleValue("launcherBackgroundImageBlur"), 35);
}

TEST_F(LauncherSettings, RegistrationKeepsChosenValues) {
    store().setValue("launcherPanelOpacity", 10.0); // a chosen 0, stored as 10
    store().setValue("launcherLinkOpacity", 0.0);   // stored plainly
    store().setValue("launcherLinkIconSize", 0.0);  // 0 means "never set"
    // 7 and 3 match no known choice, so the readers below fall back to the defaults; -1 later
    // tries the other side of the range.
    store().setValue("launcherTabKey", 7);
    store().setValue("launcherSearchScope", 3);
    registerLauncherDefaults(store());
    EXPECT_DOUBLE_EQ(*store().doubleValue("launcherPanelOpacity"), 10.0);
    EXPECT_DOUBLE_EQ(readLinkOpacity(), 0.0);
    // A size of 0 is replaced by 100 on registration, whereas the opacity of 0 above survives.
    EXPECT_DOUBLE_EQ(*store().doubleValue("launcherLinkIconSize"), 100.0);
    EXPECT_EQ(readTabKeyType(), TabKeyType::bidirectional);
    EXPECT_EQ(readSearchScope(), SearchScope::allApps);
    store().setValue("launcherTabKey", -1);
    EXPECT_EQ(readTabKeyType(), TabKeyType::bidirectional);
    store().setValue("launcher", QString("yes")); // wrong kind: the default
    EXPECT_TRUE(isLauncherEnabled());
}

TEST(LauncherColours, RGBTextParsesStrictlyAndClamps) {
    struct Case {
        const char* text;
        std::optional<std::array<double, 3>> rgb;
    };
    // Empty pieces are skipped, a fourth number is ignored and a space makes the text invalid.
    // "0,5,0,5,0,5" splits into 0, 5, 0, 5, 0, 5; the first three are used and clamped to 0, 1, 0.
    const Case cases[] = {
        {"0.5,0.25,1", std::array<double, 3>{0.5, 0.25, 1}},
        {"0.1,0.2", std::nullopt},
        {"0.1,0.2,0.3,0.9", std::array<double, 3>{0.1, 0.2, 0.3}},
        {"0.1, 0.2, 0.3", std::nullopt},
        {",0.1,,0.2,0.3,", std::array<double, 3>{0.1, 0.2, 0.3}},
        {"1.5,-2,0.5", std::array<double, 3>{1, 0, 0.5}},
        {"nan,0,0", std::nullopt},
        {"0,5,0,5,0,5", std::array<double, 3>{0, 1, 0}}, // a German-formatted text is not three numbers
    };
    for (const Case& c : cases) {
        const auto colour = colorFromRGBString(c.text);
        // Must be fatal: the checks below dereference both optionals.
        ASSERT_EQ(colour.has_value(), c.rgb.has_value()) << c.text;
        if (!colour) continue;
        // QColor keeps 16 bits per channel, so 0.25 comes back as 16384/65535, about 0.250004.
        EXPECT_NEAR(colour->redF(), (*c.rgb)[0], 1e-4) << c.text;
        EXPECT_NEAR(colour->greenF(), (*c.rgb)[1], 1e-4) << c.text;
        EXPECT_NEAR(colour->blueF(), (*c.rgb)[2], 1e-4) << c.text;
    }
}

TEST(LauncherColours, WritingUsesSRGBAndTheCLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // where installed; the result must not change
    QLocale::setDefault(QLocale(QLocale::German));
    // Three dot-decimal numbers with six places, whatever the locale says.
    const QStringList pieces = colorToRGBString(QColor::fromRgbF(0.5, 0.25, 1)).split(',');
    // With decimal commas the split would give six pieces instead of three.
    ASSERT_EQ(pieces.size(), 3);
    const double expected[] = {0.5, 0.25, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i].section('.', 1).size(), 6) << pieces[i].toStdString();
        EXPECT_NEAR(pieces[i].toDouble(), expected[i], 1e-4);
    }
    EXPECT_EQ(colorToRGBString(QColor::fromHsvF(0, 1, 1)), "1.000000,0.000000,0.000000");
    // An invalid colour is written as black.
    EXPECT_EQ(colorToRGBString(QColor()), "0.000000,0.000000,0.000000");
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(LauncherColours, HexAndLightness) {
    EXPECT_EQ(colorFromHex("  #fff "), QColor(Qt::white));
    EXPECT_EQ(colorFromHex("#ffff"), std::nullopt);
    EXPECT_EQ(colorFromHex("zzzzzz"), std::nullopt);
    const auto mixed = colorFromHex("0F8");
    ASSERT_TRUE(mixed);
    // Each short digit is doubled, so 0F8 means 00FF88 and blue is 0x88/255 = 136/255 = 8/15.
    EXPECT_NEAR(mixed->blueF(), 8.0 / 15, 1e-4);
    EXPECT_EQ(colorToHex(QColor::fromRgbF(1, 0.5, 0)), "#FF8000");
    EXPECT_EQ(colorToHex(QColor()), "#000000");
    EXPECT_TRUE(isLightColor(Qt::white));
    // The greys 0.49 and 0.51 enclose the limit between dark and light.
    EXPECT_FALSE(isLightColor(QColor::fromRgbF(0.49, 0.49, 0.49)));
    EXPECT_TRUE(isLightColor(QColor::fromRgbF(0.51, 0.51, 0.51)));
    EXPECT_EQ(contrastColor(Qt::black), QColor(Qt::white));
}
