/*
 * Builds the background card and keeps its controls in step with the model. The controls' signals
 * end in model setters, and the model's `changed` signal runs `refresh`, which writes the state
 * back into the colour controls and sliders. The picture takes a path of its own: the
 * "LauncherImageChanged" notification and each showing of the card look it up again and enable or
 * disable its two sliders. `shownColor_` links these steps: it holds the colour last taken over,
 * against which changes are detected and from which the hex text is restored.
 */
#include "Launcher/Appearance/LauncherBackgoundSeciton.h"

#include "Base/Localization.h"
#include "Components/ColorHex.h"
#include "Components/ColorPresetView.h"
#include "Components/KitStyle.h"
#include "Launcher/Appearance/ColorWell.h"
#include "Launcher/Appearance/HexColorField.h"
#include "Launcher/Appearance/ImageSelectorView.h"
#include "Launcher/Appearance/LauncherBlurSupport.h"
#include "Launcher/Appearance/LauncherSettingModel.h"
#include "Launcher/Data/LauncherBackground.h"
#include "Launcher/Data/LauncherSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vl {

using namespace launchersettings;

namespace {

QLabel* note(const QString& text, qreal fontSize) {
    auto* l = label(text, fontSize - 1);
    l->setWordWrap(true);
    l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

} // namespace

LauncherBackgoundSeciton::LauncherBackgoundSeciton(LauncherSettingModel& model, qreal fontSize,
                                                   QWidget* parent)
    : QWidget(parent), model_(model) {
    const auto& s = model.state();
    // Matches the text put into the hex field below, so the first `refresh` finds no change of
    // colour and leaves that text alone.
    shownColor_ = s.backgroundColor;

    auto* colorRow = new QWidget();
    auto* colorLayout = new QHBoxLayout(colorRow);
    colorLayout->setContentsMargins(0, 0, 0, 0);
    colorLayout->setSpacing(10);
    colorLayout->addWidget(label(localized("launcher.settings.background.color"), fontSize), 1);
    c_.color = new ColorWell(s.backgroundColor, colorRow);
    c_.hex = new HexColorField(colorRow);
    c_.hex->setFixedWidth(70);
    c_.hex->setFont(kit::systemFont(fontSize - 2));
    c_.hex->setText(colorToHex(s.backgroundColor));
    colorLayout->addWidget(c_.color);
    colorLayout->addWidget(c_.hex);

    c_.presets = new ColorPresetView(ColorPresetView::launcherPresets(), s.backgroundColor, fontSize);
    c_.opacity =
        sliderRow(s.backgroundColorOpacity, 0, 1, 0.01, &CustomSlider::percentFormatter, fontSize, 10);

    auto* imageBlock = new QWidget();
    auto* imageLayout = new QVBoxLayout(imageBlock);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->setSpacing(10);
    imageLayout->addWidget(label(localized("launcher.settings.background.image"), fontSize));
    c_.image = new ImageSelectorView(fontSize, imageBlock);
    imageLayout->addWidget(c_.image, 0, Qt::AlignHCenter);
    c_.imageMessage = note({}, fontSize);
    c_.imageMessage->setAlignment(Qt::AlignHCenter);
    // Hidden while empty, so it takes no room in the layout; the `messageChanged` handler below
    // shows it once there is text.
    c_.imageMessage->hide();
    imageLayout->addWidget(c_.imageMessage);
    c_.imageOpacity = sliderRow(s.imageOpacity, 0, 1, 0.01, &CustomSlider::percentFormatter, fontSize, 10);
    c_.imageBlur = sliderRow(s.imageBlur, 0, 50, 1, &CustomSlider::integerFormatter, fontSize, 10);
    imageLayout->addWidget(c_.imageOpacity.row);
    imageLayout->addWidget(c_.imageBlur.row);

    c_.blur = sliderRow(s.backgroundBlur, 0, 1, 0.01, &CustomSlider::percentNumberFormatter, fontSize, 10);
    c_.blurNote = note(localized("launcher.settings.background.blur_unavailable"), fontSize);
    c_.blurNote->setVisible(!launcherBlurAvailable());

    // The card keeps a reference to the model and these handlers a pointer, so the model must
    // outlive the card. With `this` as their context, the connections end when the card is
    // destroyed.
    LauncherSettingModel* m = &model_;
    connect(c_.color, &ColorWell::colorPicked, this, &LauncherBackgoundSeciton::chooseColor);
    connect(c_.presets, &ColorPresetView::colorWritten, this, &LauncherBackgoundSeciton::chooseColor);
    connect(c_.hex, &HexColorField::submitted, this, &LauncherBackgoundSeciton::submitHex);
    // `refresh` skips the text during editing but still updates `shownColor_`, so this restores
    // the current colour even if it changed meanwhile.
    connect(c_.hex, &HexColorField::editingEnded, this, [this] { c_.hex->setText(colorToHex(shownColor_)); });
    connect(c_.opacity.slider, &CustomSlider::valueWritten, this,
            [m](double v) { m->saveBackgroundColorOpacity(v); });
    connect(c_.blur.slider, &CustomSlider::valueWritten, this, [m](double v) { m->setBackgroundBlur(v); });
    connect(c_.imageOpacity.slider, &CustomSlider::valueWritten, this,
            [m](double v) { m->setImageOpacity(v); });
    connect(c_.imageBlur.slider, &CustomSlider::valueWritten, this, [m](double v) { m->setImageBlur(v); });
    connect(c_.image, &ImageSelectorView::messageChanged, this, [this](const QString& message) {
        c_.imageMessage->setText(message);
        c_.imageMessage->setVisible(!message.isEmpty());
    });
    imageObservation_ = NotificationCenter::shared().observe(
        "LauncherImageChanged", [this](const QVariantMap&) { updateImageState(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section("launcher.settings.background.title", fontSize,
                              {colorRow, c_.presets, c_.opacity.row, imageBlock, c_.blur.row, c_.blurNote}));
    connect(&model_, &LauncherSettingModel::changed, this, &LauncherBackgoundSeciton::refresh);
    // The slider captions get their text in `refresh`, which otherwise waits for a change in the
    // model, so the first run is made here. The picture's state needs its first lookup for the
    // same reason.
    refresh();
    updateImageState();
}

void LauncherBackgoundSeciton::chooseColor(const QColor& colour) {
    // A choice made after a click in the hex field is a choice: it ends editing and is stored.
    c_.hex->endEditing();
    // Editing has ended by now, so a `refresh` set off by this change is free to write the new
    // colour into the hex field.
    model_.saveColor(colour);
}

void LauncherBackgoundSeciton::submitHex(const QString& text) {
    // On Return the field has already left editing mode, so `refresh` may replace the typed text
    // if the parsed colour differs from the one shown.
    if (const auto parsed = colorFromHex(text)) {
        model_.saveColor(*parsed);
        return;
    }
    // Unreadable text stores nothing; the stored colour is shown again.
    model_.showBackgroundColor(readBackgroundColor());
}

void LauncherBackgoundSeciton::refresh() {
    const auto& s = model_.state();
    // The text follows a changed colour only; the same colour keeps the text as typed.
    if (!sameStoredColor(s.backgroundColor, shownColor_) && !c_.hex->isEditing())
        c_.hex->setText(colorToHex(s.backgroundColor));
    // Set after the comparison above, which needs the previous colour, and set during editing too,
    // since `editingEnded` falls back on it.
    shownColor_ = s.backgroundColor;
    c_.color->setColor(s.backgroundColor);
    c_.presets->setSelectedColor(s.backgroundColor);
    c_.presets->update();
    c_.opacity.slider->setValue(s.backgroundColorOpacity);
    c_.opacity.label->setText(
        format("launcher.settings.background.color_transparency", roundedPercent(s.backgroundColorOpacity)));
    c_.imageOpacity.slider->setValue(s.imageOpacity);
    c_.imageOpacity.label->setText(
        format("launcher.settings.background.image_transparency", roundedPercent(s.imageOpacity)));
    c_.imageBlur.slider->setValue(s.imageBlur);
    c_.imageBlur.label->setText(
        format("launcher.settings.background.image_blur", roundedNumber(s.imageBlur)));
    c_.blur.slider->setValue(s.backgroundBlur);
    // This blur runs from 0 to 1 and is scaled for its caption, so 0.5 reads as 50; the picture's
    // blur runs from 0 to 50 and is shown unscaled.
    c_.blur.label->setText(format("launcher.settings.background.blur", wholeNumber(s.backgroundBlur * 100)));
}

// Answers twice: at once from the cache, then again when the load reports, and the later answer
// stands. A load that yields a null image leaves the picture's sliders disabled.
void LauncherBackgoundSeciton::updateImageState() {
    showImageState(!cachedLauncherBackgroundImage().isNull()); // until the stored file was read
    loadLauncherBackgroundImage(
        this, [this](const BackgroundPicture& picture) { showImageState(!picture.image.isNull()); });
}

void LauncherBackgoundSeciton::showImageState(bool hasImage) {
    hasBackgroundImage_ = hasImage;
    // Touches the enabled state and the caption colour but not the values, so the sliders keep
    // their positions while there is no picture.
    for (const SliderRow* row : {&c_.imageOpacity, &c_.imageBlur}) {
        row->slider->setEnabled(hasBackgroundImage_);
        row->label->setForegroundRole(hasBackgroundImage_ ? QPalette::WindowText : QPalette::PlaceholderText);
    }
}

void LauncherBackgoundSeciton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Read afresh from the settings instead of the model's state; text being typed is left alone.
    shownColor_ = readBackgroundColor();
    if (!c_.hex->isEditing()) c_.hex->setText(colorToHex(shownColor_));
    // Asked again at each showing, because the probe behind the answer can be installed or
    // replaced after the card was built.
    c_.blurNote->setVisible(!launcherBlurAvailable());
    updateImageState();
}

} // namespace vl
