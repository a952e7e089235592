/*
 * Builds a fixed-width page of cards whose controls edit the stored configuration, and keeps those
 * controls in step with it. A user's change goes from the control's signal into the store and out
 * as "FocusConfigChanged". The page observes that notification too, so its labels and dependent
 * rows refresh by the same path as for a change made elsewhere. Values are read back through
 * Focus, while most writes go straight to SettingsStore by key.
 */
#include "Focus/FocusSettingView.h"

#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Components/Backgrounds.h"
#include "Components/BehindWindowBlur.h"
#include "Components/Compositor.h"
#include "Components/CustomSlider.h"
#include "Components/DisabledOverlay.h"
#include "Components/KitStyle.h"
#include "Components/SettingsCard.h"
#include "Components/ShortcutButton.h"
#include "Components/ShortcutDialog.h"
#include "Components/SwitchToggle.h"
#include "Components/ToggleRowButton.h"
#include "Focus/Focus.h"
#include "Focus/FocusExcludeSection.h"
#include "Focus/FocusOverlayMath.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace vl {

namespace {

const QColor accentRed(255, 59, 48);

// Writes a changed value and tells everyone; an unchanged one writes and tells nothing.
void writeSetting(const QString& key, const QVariant& value) {
    // contains() is tested as well as the value, so a key that was never stored is written even
    // when the new value equals what the store returns for a missing key.
    auto& store = SettingsStore::shared();
    if (store.contains(key) && store.value(key) == value) return;
    store.setValue(key, value);
    NotificationCenter::shared().post("FocusConfigChanged");
}

// Plain text format stops QLabel's automatic detection from treating markup in a translation as
// rich text.
QLabel* rowLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(kit::systemFont(FocusSettingView::fontSize));
    return label;
}

// The layout comes back without a parent; the caller has to install it with setLayout() or
// addLayout(), which takes ownership.
QHBoxLayout* rowLayout() {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    return row;
}

// Label and slider sharing the row equally; the label shows the value.
QWidget* sliderRow(QLabel*& label, CustomSlider*& slider, double value, double lower, double upper,
                   double step) {
    // The row has no parent until column() adds it to a card; label and slider belong to the row
    // and are handed out through the references. The label starts empty and gets its text from
    // updateLabels().
    auto* row = new QWidget();
    auto* layout = rowLayout();
    row->setLayout(layout);
    label = rowLabel({}, row);
    slider = new CustomSlider(
        value, lower, upper, step, [](double) { return QString(); }, row);
    // Expanding policies with equal stretch split the row evenly: 405 pixels less the spacing of 5
    // leaves 200 for each, as long as neither needs more as its minimum.
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(label, 1);
    layout->addWidget(slider, 1);
    return row;
}

// Options are added after the box is made, so it has to resize with its contents rather than keep
// an early size.
QComboBox* picker(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setFont(kit::systemFont(FocusSettingView::fontSize));
    return box;
}

QWidget* pickerRow(const QString& text, QComboBox*& box) {
    auto* row = new QWidget();
    auto* layout = rowLayout();
    row->setLayout(layout);
    layout->addWidget(rowLabel(text, row));
    layout->addStretch();
    box = picker(row);
    layout->addWidget(box);
    return row;
}

// The layout is already installed on content, so each addWidget() reparents its row at once and
// gives the parentless rows an owner.
QWidget* column(std::initializer_list<QWidget*> rows) {
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget* row : rows)
        layout->addWidget(row);
    return content;
}

// findData() returns -1 for a value without an option, and max() turns that into 0, so an unknown
// stored value shows the first option. With signals blocked, showing it does not change what is
// stored.
void selectData(QComboBox* box, const QVariant& data) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(std::max(0, box->findData(data)));
}

// Shows or hides a row and lets the card around it take its new height.
void showRow(QWidget* row, bool visible) {
    // isHidden() tells whether this row itself was hidden, whereas isVisible() is also false while
    // the page is off screen, as during the constructor's reload(). A hidden row asked to hide
    // gives true != false and returns early.
    if (row->isHidden() != visible) return;
    row->setVisible(visible);
    for (QWidget* w = row->parentWidget(); w; w = w->parentWidget())
        w->updateGeometry();
}

// Takes a fraction and rounds to whole percent: 0.35 becomes "35%".
QString percent(double fraction) {
    return QString::asprintf("%.0f%%", fraction * 100);
}

} // namespace

// The raw value is stored as the item's user data. selectData() finds the option by it and the
// style and color handlers read it back, so translated titles never serve as identifiers.
void pickerOptionRow(QComboBox& picker, const QString& title, const QVariant& option) {
    picker.addItem(title, option);
}

FocusSettingView::FocusSettingView(QWidget* parent) : QWidget(parent) {
    setFixedWidth(pageWidth);
    auto* background =
        new BlurredBackground(VisualMaterial::underWindowBackground, BlendingMode::behindWindow, 1.0, this);
    // The background is in no layout: lower() puts it beneath the controls and eventFilter(),
    // installed on the page itself, keeps it at full size.
    background->lower();
    installEventFilter(this);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(15, 15, 15, 15);
    page->setSpacing(10);

    auto* enableRow = rowLayout();
    auto* title = new QLabel(localized("vantaloop.struct.feature.focus.title"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(kit::systemFont(fontSize + 1, QFont::Medium));
    c_.enable = new SwitchToggle(this);
    c_.enable->setCheckable(true);
    enableRow->addWidget(title);
    enableRow->addStretch();
    enableRow->addWidget(c_.enable);
    page->addLayout(enableRow);
    // toggled also fires when the switch is set from code, which is why reload() blocks its
    // signals and calls updateEnabledState() itself.
    connect(c_.enable, &QAbstractButton::toggled, this, [this](bool on) {
        updateEnabledState(on);
        writeSetting("focus", on);
    });

    // Everything that depends on the feature sits in this one widget, so a single setEnabled()
    // covers it. The enable switch stays outside, or it could not be used to turn the feature on
    // again.
    c_.sections = new QWidget(this);
    auto* sections = new QVBoxLayout(c_.sections);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(10);
    sections->addWidget(buildGeneral());
    sections->addWidget(buildAnimation());
    sections->addWidget(buildTopTransparent());
    sections->addWidget(buildSystemUI());
    c_.exclude = new FocusExcludeSection(accentRed, fontSize, c_.sections);
    sections->addWidget(c_.exclude);
    page->addWidget(c_.sections);
    c_.disabledOverlay = new DisabledOverlay(8, c_.sections);

    // Subscribing waits until all cards exist, because reload() dereferences their controls
    // without null checks.
    configObservation_ =
        NotificationCenter::shared().observe("FocusConfigChanged", [this](const QVariantMap&) { reload(); });
    // The labels and the picker selections were left unset while building; this first reload fills
    // them.
    reload();
}

// Style and color are saved through Focus setters, so their handlers post the notification
// themselves; the two sliders use writeSetting(), which does both.
QWidget* FocusSettingView::buildGeneral() {
    c_.shortcut = new ShortcutButton(std::nullopt, 0);
    connect(c_.shortcut, &QAbstractButton::clicked, this, [this] { showShortcutDialog(); });
    auto* description = new QLabel(localized("focus.settings.shortcut.description"));
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    description->setFont(kit::systemFont(fontSize - 1));
    description->setForegroundRole(QPalette::PlaceholderText);

    QWidget* styleRow = pickerRow(localized("focus.settings.style.title"), c_.style);
    for (FocusStyle style : allFocusStyles)
        pickerOptionRow(*c_.style, title(style), rawValue(style));
    // activated fires only for a user's choice, so selections made by reload() do not come back
    // here. Picking the current style again, or data that maps to no style, changes and posts
    // nothing.
    connect(c_.style, &QComboBox::activated, this, [this](int index) {
        const auto style = focusStyleFromRaw(c_.style->itemData(index).toString());
        if (style && *style != Focus::style()) {
            Focus::setStyle(*style);
            NotificationCenter::shared().post("FocusConfigChanged");
        }
    });
    QWidget* colorRow = pickerRow(localized("focus.settings.color.title"), c_.color);
    for (FocusColor color : allFocusColors)
        pickerOptionRow(*c_.color, title(color), rawValue(color));
    connect(c_.color, &QComboBox::activated, this, [this](int index) {
        const auto color = focusColorFromRaw(c_.color->itemData(index).toString());
        if (color && *color != Focus::color()) {
            Focus::setColor(*color);
            NotificationCenter::shared().post("FocusConfigChanged");
        }
    });
    // The slider ends at 0.9, shown as 90%, so the overlay cannot be made fully opaque from here;
    // blur below runs up to 1.
    QWidget* opacityRow = sliderRow(c_.opacityLabel, c_.opacity, clampUnit(Focus::opacity()), 0, 0.9, 0.01);
    connect(c_.opacity, &CustomSlider::valueWritten, this, [](double v) { writeSetting("focusOpacity", v); });
    QWidget* blurRow = sliderRow(c_.blurLabel, c_.blur, clampUnit(Focus::blur()), 0, 1, 0.01);
    connect(c_.blur, &CustomSlider::valueWritten, this, [](double v) { writeSetting("focusBlur", v); });
    // With a compositor the overlay is translucent and only the compositor can blur behind it;
    // without one Focus blurs its own picture of the screen.
    c_.blurNote = new QLabel(localized("focus.settings.blur.unavailable"));
    // reload() decides whether this note is visible, from blurShowsAsTint().
    c_.blurNote->setTextFormat(Qt::PlainText);
    c_.blurNote->setWordWrap(true);
    c_.blurNote->setFont(kit::systemFont(fontSize - 1));
    c_.blurNote->setForegroundRole(QPalette::PlaceholderText);
    return settingsCard(
        column({c_.shortcut, description, styleRow, colorRow, opacityRow, blurRow, c_.blurNote}));
}

QWidget* FocusSettingView::buildAnimation() {
    c_.animation = new ToggleRowButton(localized("focus.settings.animation.title"), fontSize, true);
    // The row is looked up through the member when the handler runs, so it may be created after
    // this connection.
    connect(c_.animation, &ToggleRowButton::toggled, this, [this](bool on) {
        showRow(c_.durationRow, on);
        writeSetting("focusAnimation", on);
    });
    // Seven positions from 0.3 to 0.9 seconds; the step of 0.1 matches the single decimal printed
    // in the label.
    c_.durationRow = sliderRow(c_.durationLabel, c_.duration, Focus::duration(), 0.3, 0.9, 0.1);
    connect(c_.duration, &CustomSlider::valueWritten, this,
            [](double v) { writeSetting("focusDuration", v); });
    return settingsCard(column({c_.animation, c_.durationRow}));
}

QWidget* FocusSettingView::buildTopTransparent() {
    c_.topTransparent =
        new ToggleRowButton(localized("focus.settings.top_transparent.title"), fontSize, true);
    connect(c_.topTransparent, &ToggleRowButton::toggled, this, [this](bool on) {
        showRow(c_.distanceRow, on);
        writeSetting("focusTopTransparent", on);
    });
    // This value is kept in whole percent from 10 to 100, unlike opacity and blur, which are
    // fractions.
    c_.distanceRow = sliderRow(c_.distanceLabel, c_.distance, Focus::topTransparentDistance(), 10, 100, 1);
    connect(c_.distance, &CustomSlider::valueWritten, this,
            [](double v) { writeSetting("focusTopTransparentDistance", v); });
    return settingsCard(column({c_.topTransparent, c_.distanceRow}));
}

// No signal of this picker is connected, so the page only displays the stored mode and does not
// write it.
QWidget* FocusSettingView::buildSystemUI() {
    QWidget* row = pickerRow(localized("focus.settings.systemui.title"), c_.systemUI);
    for (FocusSystemUI mode : allFocusSystemUIs)
        pickerOptionRow(*c_.systemUI, title(mode), rawValue(mode));
    // This desktop offers no standard way to hide other programs' panels: shown, kept, unchangeable.
    c_.systemUI->setEnabled(false);
    c_.systemUINote = new QLabel(localized("focus.settings.systemui.unavailable"));
    c_.systemUINote->setTextFormat(Qt::PlainText);
    c_.systemUINote->setWordWrap(true);
    c_.systemUINote->setFont(kit::systemFont(fontSize - 1));
    c_.systemUINote->setForegroundRole(QPalette::PlaceholderText);
    return settingsCard(column({row, c_.systemUINote}));
}

// The binding's functions capture nothing, so they do not depend on this page. Key and flags are
// separate settings: changing only the key posts one notification, changing both posts two.
void FocusSettingView::showShortcutDialog() {
    ShortcutDialog::Binding binding{
        [] {
            return StoredShortcut{Focus::shortcutKey(), Focus::shortcutFlags()};
        },
        [](StoredShortcut shortcut) {
            writeSetting("focusShortcutKey", QVariant::fromValue<quint64>(shortcut.keyCode));
            writeSetting("focusShortcutFlags", QVariant::fromValue<quint64>(shortcut.flags));
        }};
    auto* dialog = new ShortcutDialog(localized("quova.shortcut.dialog.title"), QString(), std::move(binding),
                                      {}, window());
    // Installed before present(), so the check is already there when the user can first save.
    dialog->setSaveCheck(
        ShortcutDialog::refusingBareKeys(localized("focus.settings.shortcut.needs_modifier")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->present();
}

// The three switches are blocked because their handlers write settings, and a refresh must not
// write. Blocking also skips the row and enabled-state updates in those handlers, so they are
// repeated here by hand.
void FocusSettingView::reload() {
    const QSignalBlocker blockEnable(c_.enable);
    const QSignalBlocker blockAnimation(c_.animation);
    const QSignalBlocker blockTop(c_.topTransparent);
    const bool on = Focus::isEnabled();
    c_.enable->setChecked(on);
    // 0xFFFF means that no key is set and becomes nullopt; every other code, 0 included, is passed
    // on as a key.
    const quint16 key = Focus::shortcutKey();
    c_.shortcut->setShortcut(key == 0xFFFF ? std::nullopt : std::optional<std::uint16_t>(key),
                             Focus::shortcutFlags());
    selectData(c_.style, rawValue(Focus::style()));
    selectData(c_.color, rawValue(Focus::color()));
    selectData(c_.systemUI, rawValue(Focus::systemUI()));
    c_.opacity->setValue(clampUnit(Focus::opacity()));
    c_.blur->setValue(clampUnit(Focus::blur()));
    c_.animation->setOn(Focus::animation());
    showRow(c_.durationRow, Focus::animation());
    c_.duration->setValue(Focus::duration());
    c_.topTransparent->setOn(Focus::topTransparent());
    showRow(c_.distanceRow, Focus::topTransparent());
    c_.distance->setValue(Focus::topTransparentDistance());
    c_.blurNote->setVisible(blurShowsAsTint());
    updateEnabledState(on);
    updateLabels();
}

// Texts come from the stored values, not from the slider positions, so a label follows a slider
// once the change is written and reload() runs.
void FocusSettingView::updateLabels() {
    c_.opacityLabel->setText(localized("focus.settings.transparency.title") + ": " +
                             percent(clampUnit(Focus::opacity())));
    c_.blurLabel->setText(localized("focus.settings.blur.title") + ": " + percent(clampUnit(Focus::blur())));
    // The translation carries a "%@" placeholder for the number: 0.5 is inserted as "0.5". A
    // translation without it would show no number.
    QString seconds = localized("quova.message.delay.seconds");
    seconds.replace(QStringLiteral("%@"), QString::asprintf("%.1f", Focus::duration()));
    c_.durationLabel->setText(localized("focus.settings.animation.duration") + ": " + seconds);
    // Already in percent, so it is not multiplied by 100 as percent() would do.
    c_.distanceLabel->setText(localized("focus.settings.top_transparent.distance") + ": " +
                              QString::asprintf("%.0f%%", Focus::topTransparentDistance()));
}

// False without a compositor, even when blur behind windows is unavailable, since the overlay then
// blurs its own still.
bool FocusSettingView::blurShowsAsTint() {
    return Compositor::isRunning() && !BehindWindowBlur::available();
}

// The overlay is a child of the sections it covers, so it must be raised above its sibling cards.
void FocusSettingView::updateEnabledState(bool on) {
    c_.sections->setEnabled(on);
    c_.disabledOverlay->setVisible(!on);
    c_.disabledOverlay->raise();
}

// Nothing here observes the compositor, so showing the page is also the moment when the blur note
// catches up with one that started or stopped.
void FocusSettingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reload();
}

// The search is limited to direct children, so a background nested inside a card is not resized to
// the page. The event is passed on, not consumed.
bool FocusSettingView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == this)
            if (auto* background = findChild<BlurredBackground*>(QString(), Qt::FindDirectChildrenOnly))
                background->setGeometry(rect());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vl
