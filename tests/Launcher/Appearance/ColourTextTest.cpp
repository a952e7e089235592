#include "AppearanceFixture.h"
#include "Launcher/Appearance/LauncherTheme.h"

#include <QLocale>

#include <clocale>

using namespace vl;
using vl::test::AppearanceFixture;

namespace {

// Runs with the German locale as the default of both Qt and C, restoring both afterwards.
class GermanLocale : public AppearanceFixture {
protected:
    void SetUp() override {
        AppearanceFixture::SetUp();
        before = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        cBefore = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "de_DE.UTF-8"); // may not be installed; Qt's default still is German
    }
    void TearDown() override {
        std::setlocale(LC_ALL, cBefore.c_str());
        QLocale::setDefault(before);
        AppearanceFixture::TearDown();
    }
    QLocale before;
    std::string cBefore;
};

} // namespace

TEST_F(GermanLocale, ColourTextIsWrittenAndReadWithDecimalPoints) {
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    const QColor colour(64, 128, 191);
    const QString text = colorToRGBString(colour);
    EXPECT_EQ(text, "0.250980,0.501961,0.749020") << "three components, points, comma-joined";
    const auto back = colorFromRGBString(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(colorToRGBString(*back), text);

    // The page writes through the same codec: the theme reads what the page stored.
    setUpLauncher();
    LauncherSettingModel model(hooks());
    model.saveColor(colour);
    EXPECT_EQ(store().value("launcherBackgroundColor").toString(), text);
    EXPECT_EQ(colorToRGBString(LauncherTheme::fromDefaults().backgroundColor), text);
    EXPECT_FALSE(colorFromRGBString("0,25;0,5;0,75").has_value());
}
