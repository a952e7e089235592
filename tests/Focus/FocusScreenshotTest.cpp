// Draws the overlay in each style, with and without a compositor, and the settings window, in
// light and dark, to <build>/screenshots/ for a person to look at.
#include "Focus/FocusOverlayView.h"
#include "Focus/FocusOverlayWindow.h"
#include "Focus/FocusSettingView.h"
#include "FocusTestSupport.h"
#include "support/Screenshots.h"

#include <QDir>
#include <QLayout>
#include <QLinearGradient>
#include <QPainter>

using namespace vl;
using namespace vl::test;

namespace {

QPalette themePalette(bool dark) {
    QPalette p;
    const QColor window = dark ? QColor(40, 40, 40) : QColor(236, 236, 236);
    const QColor text = dark ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Base, dark ? QColor(30, 30, 30) : Qt::white);
    p.setColor(QPalette::Button, dark ? QColor(60, 60, 60) : Qt::white);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, text);
    p.setColor(QPalette::PlaceholderText, dark ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 120));
    p.setColor(QPalette::Highlight, dark ? QColor(10, 132, 255) : QColor(0, 122, 255));
    return p;
}

// A stand-in desktop: a coloured background with two bright windows, the front one kept clear.
QImage desktopPicture(QSize size, const QRect& front) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(70, 120, 190));
    sky.setColorAt(1, QColor(200, 140, 90));
    p.fillRect(image.rect(), sky);
    p.fillRect(QRect(60, 80, 300, 200), QColor(245, 245, 245));
    p.fillRect(QRect(60, 80, 300, 24), QColor(210, 210, 210));
    p.fillRect(front, QColor(250, 250, 250));
    p.fillRect(QRect(front.topLeft(), QSize(front.width(), 24)), QColor(220, 220, 220));
    return image;
}

class FocusScreenshots : public FocusFixture {
protected:
    // The stand-in desktop the overlays are drawn over, with a mid opacity and blur.
    void SetUp() override {
        FocusFixture::SetUp();
        SettingsStore::shared().setValue("focusOpacity", 0.3);
        SettingsStore::shared().setValue("focusBlur", 0.5);
    }
    const QSize size{640, 400};
    const QRect front{300, 140, 280, 190};
    const QImage desktopImage = desktopPicture(size, front);
};

} // namespace

TEST_F(FocusScreenshots, OverlayStylesWithAndWithoutCompositor) {
    for (bool dark : {false, true}) {
        for (FocusStyle style : allFocusStyles) {
            for (bool withCompositor : {true, false}) {
                Focus::setStyle(style);
                Focus::setColor(style == FocusStyle::grain ? FocusColor::staticGradient : FocusColor::solid);
                FocusOverlayView view(size);
                view.setPalette(themePalette(dark));
                NotificationCenter::shared().post("FocusConfigChanged");
                if (!withCompositor) view.setStill(desktopImage);
                QImage shot = desktopImage;
                {
                    QPainter p(&shot);
                    // The front window stands above the overlay; the overlay covers the rest.
                    p.setClipRegion(QRegion(shot.rect()) - QRegion(front));
                    p.drawImage(0, 0, view.content());
                }
                const QString name =
                    QStringLiteral("focus-overlay-%1-%2-%3.png")
                        .arg(rawValue(style).toLower(), withCompositor ? "compositor" : "still",
                             dark ? "dark" : "light");
                EXPECT_TRUE(shot.save(test::screenshotDir() + "/" + name)) << name.toStdString();
                // The front window is untouched, the rest darker than it was.
                EXPECT_EQ(shot.pixelColor(400, 250), desktopImage.pixelColor(400, 250));
                EXPECT_LT(qGray(shot.pixel(200, 200)), qGray(desktopImage.pixel(200, 200)));
            }
        }
    }
}

// The moving gradient over a translucent overlay, a second on, with dots and the clear band.
TEST_F(FocusScreenshots, MovingGradientOverATranslucentOverlay) {
    Focus::setStyle(FocusStyle::dot);
    Focus::setColor(FocusColor::dynamicGradient);
    for (bool dark : {false, true}) {
        FocusOverlayWindow window("overlay", QRect(QPoint(0, 0), size), true);
        window.view()->setPalette(themePalette(dark));
        advance(1.0);
        QImage shot = desktopImage;
        {
            QPainter p(&shot);
            p.setClipRegion(QRegion(shot.rect()) - QRegion(front));
            p.drawImage(0, 0, window.view()->content());
        }
        const QString name =
            QStringLiteral("focus-overlay-moving-compositor-%1.png").arg(dark ? "dark" : "light");
        EXPECT_TRUE(shot.save(test::screenshotDir() + "/" + name)) << name.toStdString();
        EXPECT_EQ(shot.pixel(10, 5), desktopImage.pixel(10, 5)); // under the band's clear top
        EXPECT_NE(shot.pixel(200, 380), desktopImage.pixel(200, 380));
    }
}

TEST_F(FocusScreenshots, SettingsWindow) {
    store->addFocusExcludedApp("Files", "org.gnome.Nautilus");
    store->addFocusExcludedApp("Terminal", "org.example.Terminal");
    store->removeFocusExcludedApp("org.example.Terminal");
    FocusManager::shared().loadExcludedApps();
    drainQueue();
    for (bool on : {true, false}) {
        for (bool dark : {false, true}) {
            SettingsStore::shared().setValue("focus", on);
            FocusSettingView page;
            page.setPalette(themePalette(dark));
            page.show();
            drainQueue();
            page.resize(page.sizeHint()); // after the exclusion list has arrived
            const QString name =
                QStringLiteral("focus-settings%1-%2.png").arg(on ? "" : "-off", dark ? "dark" : "light");
            EXPECT_TRUE(page.grab().save(test::screenshotDir() + "/" + name)) << name.toStdString();
        }
    }
}
