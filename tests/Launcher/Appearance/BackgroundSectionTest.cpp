/*
 * Drives the launcher's background settings section as a user would and checks three results: the
 * stored setting, what the controls show and which notifications were posted. Input arrives as
 * synthetic mouse, key and focus events or by emitting a control's signal, and passes through the
 * model into the shared store. Pictures take a slower path, since the tile checks, copies and
 * removes them on a worker, so those tests wait for isSaving() to end before they look at the
 * result.
 */
#include "AppearanceFixture.h"
#include "Base/Localization.h"
#include "Components/ColorPresetView.h"
#include "Launcher/Appearance/ColorWell.h"
#include "Launcher/Appearance/HexColorField.h"
#include "Launcher/Appearance/ImageSelectorView.h"
#include "Launcher/Appearance/LauncherBackgoundSeciton.h"
#include "Launcher/Appearance/LauncherBlurSupport.h"
#include "Launcher/Data/LauncherBackground.h"
#include "support/Wait.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

using namespace vl;
using vl::test::AppearanceFixture;

namespace {

// Delivers the event at once, without the event queue. A release reports no button as held, since
// Qt's list of held buttons describes the state after the event.
void mouse(QWidget* w, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

class BackgroundSection : public AppearanceFixture {
protected:
    void SetUp() override {
        AppearanceFixture::SetUp();
        setUpLauncher();
        // The picture is removed before the model and section are built, so that one left by an
        // earlier test cannot show up in the tile.
        removeLauncherBackgroundImage();
        model = std::make_unique<LauncherSettingModel>(hooks());
        section = std::make_unique<LauncherBackgoundSeciton>(*model, 12);
        section->show();
        // Whatever building and showing the section posted is dropped; the tests count only what
        // their own actions cause.
        posted.clear();
    }
    void TearDown() override {
        // The section was built on a reference to the model, so it has to go first.
        section.reset();
        model.reset();
        removeLauncherBackgroundImage();
        AppearanceFixture::TearDown();
    }
    QString storedColour() { return store().value("launcherBackgroundColor").toString(); }
    HexColorField& hex() { return *section->controls().hex; }
    // A picked file, once its worker has checked and copied it.
    static void pick(ImageSelectorView& tile, const QString& path) {
        // Saving must already be under way when this returns. Once it ends, the events still
        // queued are handled, so that the section has caught up before the caller checks it.
        tile.takePickedFile(QUrl::fromLocalFile(path));
        EXPECT_TRUE(tile.isSaving()) << "read on a worker, not here";
        EXPECT_TRUE(vl::test::waitUntil([&] { return !tile.isSaving(); }));
        QCoreApplication::processEvents();
    }
    void clickHex() {
        mouse(&hex(), QEvent::MouseButtonPress, {5, 5});
        mouse(&hex(), QEvent::MouseButtonRelease, {5, 5});
    }
    QString file(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // A single colour fills the picture, so any one pixel later tells which picture is in use.
    QString picture(const QString& name, QColor colour) {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    std::unique_ptr<LauncherSettingModel> model;
    std::unique_ptr<LauncherBackgoundSeciton> section;
};

} // namespace

TEST_F(BackgroundSection, SubmittedHexTextIsStoredAndShownInItsLongForm) {
    EXPECT_EQ(hex().text(), "#000000");
    clickHex();
    EXPECT_TRUE(hex().isEditing());
    // The blanks are trimmed and each short digit is doubled, giving #FFFFFF; 255 / 255 is then
    // stored as 1.000000 for each component.
    hex().setText(" #fff ");
    emit hex().returnPressed();
    EXPECT_FALSE(hex().isEditing());
    EXPECT_EQ(storedColour(), "1.000000,1.000000,1.000000");
    EXPECT_EQ(hex().text(), "#FFFFFF");
    EXPECT_EQ(posted, QStringList{"LauncherThemeChanged"});

    // The colour already shown: nothing changes and the text stays as typed.
    posted.clear();
    // The same white in lower case. As the text is not rewritten, its case shows that no new value
    // went through.
    hex().setText("#ffffff");
    emit hex().returnPressed();
    EXPECT_EQ(hex().text(), "#ffffff");
    EXPECT_TRUE(posted.isEmpty());

    // Unreadable text stores nothing and keeps the text; the stored colour stays shown.
    hex().setText("#12");
    emit hex().returnPressed();
    EXPECT_EQ(storedColour(), "1.000000,1.000000,1.000000");
    EXPECT_EQ(section->controls().color->color(), QColor(Qt::white));
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(BackgroundSection, AChoiceAfterAClickInTheHexFieldIsStored) {
    clickHex();
    ASSERT_TRUE(hex().isEditing());
    // The field is still being edited when the preset arrives. The choice has to end the editing
    // and win, rather than be overwritten by the old text.
    emit section->controls().presets->colorWritten(QColor("#FF4444"));
    EXPECT_FALSE(hex().isEditing());
    EXPECT_EQ(storedColour(), colorToRGBString(QColor("#FF4444")));
    EXPECT_EQ(hex().text(), "#FF4444");

    clickHex();
    emit section->controls().color->colorPicked(QColor("#1E90FF"));
    EXPECT_EQ(storedColour(), colorToRGBString(QColor("#1E90FF")));
    EXPECT_EQ(posted, (QStringList{"LauncherThemeChanged", "LauncherThemeChanged"}));
}

TEST_F(BackgroundSection, EscapeAndFocusLossEndEditingWithoutStoring) {
    for (const bool escape : {true, false}) {
        clickHex();
        // A valid colour on purpose: it would be stored if leaving the field counted as
        // submitting. Both ways out must bring back #000000.
        hex().setText("#00ff00");
        if (escape) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&hex(), &key);
        } else {
            QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
            QApplication::sendEvent(&hex(), &focusOut);
        }
        EXPECT_FALSE(hex().isEditing()) << escape;
        EXPECT_EQ(hex().text(), "#000000") << escape;
        EXPECT_EQ(storedColour(), "0.000000,0.000000,0.000000") << escape;
    }
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(BackgroundSection, SlidersStoreOffsetValuesAndTheBlurSaysWhenItCannotShow) {
    auto& c = section->controls();
    // Blur sliders start at 0 while the stored values start at 10, so 0 is stored as 10 and, for
    // the picture's blur below, 30 as 40.
    emit c.blur.slider->valueWritten(0);
    EXPECT_DOUBLE_EQ(store().value("launcherBackgroundBlur").toDouble(), 10);
    // In doubles 10.29 - 10 falls a hair short of 0.29, so as a percentage it is just under 29.
    // The blur label cuts it to 28, while the opacity label rounds it to 29.
    emit c.blur.slider->valueWritten(10.29 - 10);
    EXPECT_EQ(c.blur.label->text(), "Blur: 28");
    emit c.opacity.slider->valueWritten(10.29 - 10);
    EXPECT_EQ(c.opacity.label->text(), "Colour opacity: 29%");
    emit c.imageBlur.slider->valueWritten(30);
    EXPECT_DOUBLE_EQ(store().value("launcherBackgroundImageBlur").toDouble(), 40);
    // Four slider writes, one notification each.
    EXPECT_EQ(posted.count("LauncherThemeChanged"), 4);

    // Without a probe, blur counts as unavailable and the note shows. After the probe is replaced,
    // the section is hidden and shown again so that the note follows it.
    setLauncherBlurProbe({});
    EXPECT_FALSE(c.blurNote->isHidden());
    setLauncherBlurProbe([] { return true; });
    section->hide();
    section->show();
    EXPECT_TRUE(c.blurNote->isHidden());
    // The probe outlives this test, so it is taken out again for the ones that follow.
    setLauncherBlurProbe({});
}

TEST_F(BackgroundSection, APictureIsCheckedCopiedAndAnnouncedOnlyWhenSaved) {
    ImageSelectorView& tile = *section->controls().image;
    auto& c = section->controls();
    // With no picture there is nothing for its opacity to act on, so the slider starts disabled.
    EXPECT_FALSE(c.imageOpacity.slider->isEnabled());

    tile.takePickedFile(std::nullopt); // cancelled
    EXPECT_TRUE(posted.isEmpty());

    pick(tile, picture("red.png", Qt::red));
    EXPECT_EQ(posted, QStringList{"LauncherImageChanged"});
    EXPECT_TRUE(tile.hasImage());
    EXPECT_TRUE(c.imageOpacity.slider->isEnabled()) << "at once, without reopening";
    EXPECT_TRUE(tile.message().isEmpty());

    // A file that is no picture is refused with a message; the red picture stays.
    posted.clear();
    pick(tile, file("notes.png", "not a picture"));
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(tile.message(), "The chosen file is not a picture.");
    EXPECT_FALSE(c.imageMessage->isHidden());
    // Red at this pixel proves that the earlier picture is still the one in use, not merely that
    // some picture exists.
    EXPECT_EQ(QColor(cachedLauncherBackgroundImage().pixel(1, 1)), QColor(Qt::red));

    // So is one too large to use (here 16,385 px wide).
    QImage wide(16385, 2, QImage::Format_ARGB32);
    // A valid PNG in another colour: if it were taken by mistake, the pixel check below would find
    // green. At 2 px high it stays a small file despite its width.
    wide.fill(Qt::green);
    ASSERT_TRUE(wide.save(dir.filePath("wide.png"), "PNG"));
    pick(tile, dir.filePath("wide.png"));
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(tile.message(), localized("launcher.background.too_large"));
    EXPECT_EQ(QColor(cachedLauncherBackgroundImage().pixel(1, 1)), QColor(Qt::red));

    // A copy that fails (the chosen file cannot be read) keeps the old picture too.
    pick(tile, dir.path());
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(tile.message(), "The picture could not be saved; the previous one is kept.");
    EXPECT_EQ(QColor(cachedLauncherBackgroundImage().pixel(1, 1)), QColor(Qt::red));

    // Removed on a worker: the tile empties once that worked.
    tile.removeButton()->click();
    EXPECT_TRUE(tile.isSaving()) << "removed here, not on a worker";
    EXPECT_TRUE(posted.isEmpty());
    ASSERT_TRUE(vl::test::waitUntil([&] { return !tile.isSaving(); }));
    EXPECT_EQ(posted, QStringList{"LauncherImageChanged"});
    EXPECT_FALSE(tile.hasImage());
    EXPECT_FALSE(c.imageOpacity.slider->isEnabled());
}

TEST_F(BackgroundSection, ThePressOnTheEmptyTileOpensTheChooserWhereverItIsReleased) {
    ImageSelectorView& tile = *section->controls().image;
    mouse(&tile, QEvent::MouseButtonPress, {50, 50});
    EXPECT_TRUE(tile.isPressed());
    // The release lands far from the press, yet the chooser must still open.
    mouse(&tile, QEvent::MouseButtonRelease, {300, 300});
    EXPECT_FALSE(tile.isPressed());
    // A guarded pointer, because the dialog may delete itself after being closed; it then turns
    // null and the last line leaves it alone.
    QPointer<QFileDialog> chooser;
    // The tile does not hand out its dialog, so it is looked for among the visible top-level
    // windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) chooser = d;
    ASSERT_NE(chooser, nullptr);
    chooser->reject(); // cancelled: nothing changes, nothing is posted
    QApplication::processEvents();
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_FALSE(tile.hasImage());
    if (chooser) chooser->deleteLater();
}
