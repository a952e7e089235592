// The launcher's texts stay readable (4.5:1) on every background the settings can make: each
// preset colour, black, white and a mid grey, at every colour opacity, with and without a
// picture, on the light and the dark look.
#include "Launcher/Appearance/LauncherLegibility.h"
#include "Services/ThemePalettes.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::legibility;

namespace {

const char* const kColours[] = {"#000000", "#FFFFFF", "#777777", "#FF4444", "#FF8C00", "#FFD700",
                                "#7FFF00", "#00FA9A", "#00CED1", "#1E90FF", "#4169E1", "#8A2BE2",
                                "#9370DB", "#FF1493", "#FF69B4", "#DC143C", "#FF6347", "#32CD32",
                                "#20B2AA", "#4682B4", "#6A5ACD", "#BA55D3", "#C71585"};

} // namespace

TEST(Legibility, ContrastFollowsRelativeLuminance) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 0.01);
    EXPECT_NEAR(contrastRatio(QColor("#777777"), Qt::white), 4.48, 0.02);
    EXPECT_EQ(blend(Qt::black, Qt::white, 0.5).red(), 128);
}

TEST(Legibility, TextsReadOnEveryBackgroundTheSettingsMake) {
    const struct {
        const char* look;
        QColor base;
    } looks[] = {{"light", lightPalette().color(QPalette::Window)},
                 {"dark", darkPalette().color(QPalette::Window)}};
    const struct {
        const char* name;
        QColor mean;
        double opacity;
    } pictures[] = {{"no picture", QColor(), 0},
                    {"a pale photo", QColor("#d8d0c0"), 0.75},
                    {"a mid photo", QColor("#808080"), 0.4}};
    for (const auto& look : looks)
        for (const char* colour : kColours)
            for (int percent = 0; percent <= 100; percent += 5)
                for (const auto& picture : pictures)
                    for (double panelOpacity : {0.0, 0.1, 0.3}) {
                        LauncherTheme theme;
                        theme.backgroundColor = QColor(colour);
                        theme.backgroundColorOpacity = percent / 100.0;
                        theme.panelBackgroundOpacity = panelOpacity;
                        Layers layers;
                        layers.base = look.base;
                        layers.picture = picture.mean;
                        layers.pictureOpacity = picture.opacity;
                        const Legibility seen = resolve(theme, layers);
                        const LauncherTheme shown = applied(theme, layers, seen);
                        const std::string where = std::string(look.look) + " look, " + colour + " at " +
                                                  std::to_string(percent) + "%, " + picture.name +
                                                  ", titles at " + std::to_string(panelOpacity);
                        // Link names and texts on the background itself.
                        ASSERT_GE(contrastRatio(shown.linkTextColor, seen.backdrop), kMinimumContrast)
                            << where;
                        // Panel titles on their own background, laid over it.
                        const QColor title = blend(seen.backdrop, shown.panelBackgroundColor, panelOpacity);
                        ASSERT_GE(contrastRatio(shown.panelTextColor, title), kMinimumContrast) << where;
                        // The faint hint, made only as faint as still reads.
                        ASSERT_GE(
                            contrastRatio(readableOn(shown.linkTextColor, 0.3, seen.backdrop), seen.backdrop),
                            kMinimumContrast)
                            << where;
                    }
}

// The colour opacity means what its label says: at 0 the chosen colour is not drawn at all
// (the look's own window colour shows), at 100 % only the colour shows.
TEST(Legibility, TheColourOpacityIsHowMuchOfTheColourShows) {
    const QColor base = lightPalette().color(QPalette::Window);
    LauncherTheme theme;
    theme.backgroundColor = Qt::black;
    Layers layers;
    layers.base = base;
    theme.backgroundColorOpacity = 0;
    Legibility seen = resolve(theme, layers);
    EXPECT_EQ(seen.backdrop.rgb(), base.rgb());
    EXPECT_EQ(seen.text, QColor(Qt::black)) << "dark texts on the light window colour";
    theme.backgroundColorOpacity = 1;
    seen = resolve(theme, layers);
    EXPECT_EQ(seen.backdrop.rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(seen.text, QColor(Qt::white));
    EXPECT_EQ(seen.scrimOpacity, 0);
}

// Colours the user chose by hand (the automatic settings off) are kept as chosen.
TEST(Legibility, ColoursChosenByHandAreKept) {
    LauncherTheme theme;
    theme.linkTextColor = QColor("#ff0000");
    theme.panelTextColor = QColor("#00ff00");
    Layers layers;
    layers.base = lightPalette().color(QPalette::Window);
    layers.autoLinkText = layers.autoPanelText = false;
    const LauncherTheme shown = applied(theme, layers, resolve(theme, layers));
    EXPECT_EQ(shown.linkTextColor, QColor("#ff0000"));
    EXPECT_EQ(shown.panelTextColor, QColor("#00ff00"));
    EXPECT_TRUE(shown.labelBackdrop.isValid());
}
