// The launcher's background picture tile takes the file picked in Qt's own file dialog on the
// real desktop, driven by xdotool as its own program: that picture is stored and shown, and the
// launcher is told. Cancel leaves the tile empty and stores nothing.
#include "Launcher/Appearance/AppearanceFixture.h"
#include "Launcher/Appearance/ImageSelectorView.h"
#include "Launcher/Appearance/LauncherBackgoundSeciton.h"
#include "Launcher/Appearance/LauncherSettingView.h"
#include "Launcher/Data/LauncherBackground.h"
#include "support/Display.h"
#include "support/FileChooserInput.h"
#include "support/Screenshots.h"

using namespace vl;
using namespace vl::test;

namespace {

class BackgroundPictureDesktop : public AppearanceFixture {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        AppearanceFixture::SetUp();
        setUpLauncher();
        removeLauncherBackgroundImage();
        model = std::make_unique<LauncherSettingModel>(hooks());
    }
    void TearDown() override {
        section.reset();
        model.reset();
        removeLauncherBackgroundImage();
        AppearanceFixture::TearDown();
    }

    // The settings page's background section, with its picture tile, in a window of its own.
    ImageSelectorView& showSection() {
        section = std::make_unique<LauncherBackgoundSeciton>(*model, 12);
        section->setWindowTitle("Launcher background (test)");
        // As wide as the launcher's settings page it stands in, so it is laid out about as there.
        section->resize(LauncherSettingView::pageWidth, section->sizeHint().height());
        section->show();
        EXPECT_TRUE(waitUntil([&] { return section->isActiveWindow(); })) << "the window did not show";
        posted.clear();
        return *section->controls().image;
    }

    std::unique_ptr<LauncherSettingModel> model;
    std::unique_ptr<LauncherBackgoundSeciton> section;
};

} // namespace

TEST_F(BackgroundPictureDesktop, ThePickedPictureIsWhatIsStoredAndShown) {
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString picture = dir.filePath("red.png");
    ASSERT_TRUE(red.save(picture, "PNG"));
    struct Case {
        const char* name;
        ChooserPick pick;
        bool taken;
    };
    const std::vector<Case> cases{
        {"Cancel", cancelled(), false},
        {"a typed path and Return", typedPath(picture), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageSelectorView& tile = showSection();
        ASSERT_FALSE(tile.hasImage());
        ASSERT_TRUE(pickThrough(&tile, c.pick));
        if (!c.taken) {
            EXPECT_FALSE(tile.isSaving());
            EXPECT_FALSE(tile.hasImage());
            EXPECT_FALSE(launcherBackgroundImageExists());
            EXPECT_TRUE(posted.isEmpty());
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return tile.hasImage() && !tile.isSaving(); }))
            << "the tile took no picture";
        EXPECT_TRUE(tile.message().isEmpty()) << tile.message().toStdString();
        EXPECT_EQ(posted, QStringList{"LauncherImageChanged"});
        ASSERT_TRUE(launcherBackgroundImageExists());
        const QImage stored = readLauncherBackgroundFile(launcherBackgroundImagePath()).image;
        ASSERT_FALSE(stored.isNull());
        EXPECT_EQ(QColor(stored.pixel(1, 1)), QColor(Qt::red));
        saveDesktopScreenshots("launcher-background-picked", {section.get()});
    }
}
