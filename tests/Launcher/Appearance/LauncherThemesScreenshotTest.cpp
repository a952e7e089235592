/*
 * Renders a populated launcher under three successive sets of theme settings and saves screenshots
 * of each. The fixture fills two panels once, then set() writes the settings and lets the theme
 * catch up before launcher() builds a fresh view for the picture. Settings stay in the shared
 * store from one step to the next, so a later step changes what differs and inherits the rest.
 */
#include "Launcher/Appearance/LauncherThemeManager.h"
#include "Launcher/Data/LauncherBackground.h"
#include "Launcher/Window/LauncherWindowFixture.h"
#include "support/Screenshots.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace vl::test {
namespace {

// The open launcher drawn with three themes: a coloured background with custom colours, a
// background picture, and automatic colours on a light background.
class LauncherThemeScreenshots : public LauncherWindowFixture {
protected:
    // Links go to the panel whose id addPanel returned, and the model is loaded after they have
    // settled.
    void SetUp() override {
        LauncherWindowFixture::SetUp();
        const qint64 work = addPanel("Work");
        const qint64 reading = addPanel("Reading");
        for (const char* name : {"Projects", "Invoices", "Photos", "Music"})
            model->addFolderLink(makeFolder(name), work);
        for (const char* name : {"notes.txt", "plan.md"})
            model->addFileLink(makeFile(name), reading);
        settleAll();
        loadModel();
        clock->advance(1); // the newly-added marks have run out
        settleAll();
    }
    void TearDown() override {
        // The background picture is removed here too, so a test that stops at a failed assertion
        // leaves none behind for the next.
        removeLauncherBackgroundImage();
        LauncherWindowFixture::TearDown();
    }

    // Stores all the values before posting once, so the theme is rebuilt from the complete set.
    // The rebuild runs in a later turn of the event loop, which is why events are processed before
    // returning.
    void set(std::initializer_list<std::pair<const char*, QVariant>> values) {
        for (const auto& [key, value] : values)
            SettingsStore::shared().setValue(key, value);
        NotificationCenter::shared().post("LauncherThemeChanged");
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }

    // Builds a new launcher in a translucent host that owns both layout and view; the caller owns
    // the host. The host takes its size from the view's hint, so that is read after the content
    // has settled.
    std::unique_ptr<QWidget> launcher() {
        model->setLauncherMode(LauncherMode::launcher);
        auto host = std::make_unique<QWidget>();
        host->setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new LauncherView(*model, *store, host.get());
        view->setMaxSize({1200, 800});
        layout->addWidget(view);
        settleAll();
        QCoreApplication::sendPostedEvents();
        host->resize(view->sizeHint());
        return host;
    }

    QString gradientPicture() {
        QImage image(640, 400, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 640, 400);
        gradient.setColorAt(0, QColor(250, 120, 60));
        gradient.setColorAt(0.5, QColor(200, 60, 140));
        gradient.setColorAt(1, QColor(40, 70, 180));
        painter.fillRect(image.rect(), gradient);
        painter.setBrush(QColor(255, 230, 120));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(460, 120), 70, 70);
        // The painter must let go of the image before it is saved.
        painter.end();
        const QString path = dir.filePath("sunset.png");
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

// Background and panel opacities are stored with ten added, so 10.92 means 0.92 and 10.25 means
// 0.25, while the link opacity 0.3 is stored as it is.
TEST_F(LauncherThemeScreenshots, ColourImageAndAutomaticThemes) {
    set({{"launcherBackgroundColor", "0.090000,0.200000,0.420000"},
         {"launcherBackgroundColorOpacity", 10.92},
         {"launcherAutoLinkTextColor", false},
         {"launcherLinkTextColor", "1.000000,0.870000,0.550000"},
         {"launcherAutoLinkBackgroundColor", false},
         {"launcherLinkBackgroundColor", "0.300000,0.700000,1.000000"},
         {"launcherLinkOpacity", 0.3},
         {"launcherAutoPanelTextColor", false},
         {"launcherPanelTextColor", "1.000000,0.870000,0.550000"},
         {"launcherPanelOpacity", 10.25},
         {"launcherPanelTextBold", true}});
    EXPECT_TRUE(saveScreenshots("launcher-theme-colour", [&] { return launcher(); }));

    // An empty optional means the picture was saved; anything else ends the test, as the next
    // screenshot needs it.
    ASSERT_EQ(saveLauncherBackgroundImage(gradientPicture()), std::nullopt);
    set({{"launcherBackgroundColor", "0.000000,0.000000,0.000000"},
         {"launcherBackgroundColorOpacity", 10.2},
         {"launcherBackgroundImageOpacity", 10.9},
         {"launcherBackgroundImageBlur", 16.0},
         {"launcherAutoLinkTextColor", true},
         {"launcherAutoLinkBackgroundColor", true},
         {"launcherAutoPanelTextColor", true},
         {"launcherPanelTextBold", false}});
    EXPECT_TRUE(saveScreenshots("launcher-theme-image", [&] { return launcher(); }));

    removeLauncherBackgroundImage();
    set({{"launcherBackgroundColor", "0.960000,0.930000,0.850000"},
         {"launcherBackgroundColorOpacity", 11.0}});
    // The automatic flags are still on from the previous step. All channels of the new background
    // are 0.85 or more, so it counts as light and gets black text.
    EXPECT_EQ(LauncherThemeManager::shared().currentTheme().linkTextColor, QColor(Qt::black));
    EXPECT_TRUE(saveScreenshots("launcher-theme-automatic", [&] { return launcher(); }));
}

} // namespace
} // namespace vl::test
