/*
 * Builds the Slide settings page and keeps it in step with the stored settings. Values flow in
 * through reloadSettings(), which reads them from Slide, and out through the signal handlers,
 * which write them to SettingsStore. Except for the tip and the shortcut, a write is followed by a
 * SlideConfigChanged notification. The shortcut goes through a dialog and refreshes the monitor's
 * claim instead.
 */
#include "Slide/SlideSettingView.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Components/CustomSlider.h"
#include "Components/DisabledOverlay.h"
#include "Components/SettingsCard.h"
#include "Components/ShortcutButton.h"
#include "Components/ShortcutDialog.h"
#include "Components/SwitchToggle.h"
#include "Components/ToggleRowButton.h"
#include "Platform/InputEvent.h"
#include "Services/AppPrompts.h"
#include "Slide/Slide.h"
#include "Slide/SlideMonitor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vl {

namespace {

constexpr qreal fontSize = 12;
const QColor accent(0, 122, 255);

QLabel* plainLabel(const QString& text, qreal size, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Keeps QLabel from detecting markup in a localized text and rendering it as rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(size);
    label->setFont(font);
    return label;
}

// Call this after the value is stored, so that an observer reading the settings in response finds
// the new one.
void notifyChanged() {
    NotificationCenter::shared().post("SlideConfigChanged");
}

} // namespace

QString slideDelayText(double seconds) {
    // One decimal matches the delay slider's step of 0.1: 0.3 puts "0.3" in place of "%@".
    return localized("quova.message.delay.seconds").replace("%@", QString::number(seconds, 'f', 1));
}

bool isStorableSlideShortcut(std::uint16_t keyCode, std::uint64_t flags) {
    // Either marker alone means there is no shortcut, so clearing one passes without a modifier.
    if (keyCode == Slide::noShortcutKey || flags == Slide::noShortcutFlags) return true;
    // One shared bit with the modifier mask is enough; flags outside the mask do not count.
    return (flags & EventFlags::ShortcutModifiers) != 0;
}

SlideSettingView::SlideSettingView(QWidget* parent) : QWidget(parent) {
    setFixedWidth(460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(5);
    auto* title = plainLabel(localized("vantaloop.struct.feature.slide.title"), fontSize + 1, this);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    enable_ = new SwitchToggle(this);
    enable_->setObjectName("slide");
    header->addWidget(title);
    header->addStretch();
    header->addWidget(enable_);
    layout->addLayout(header);

    block_ = new QWidget(this);
    auto* blockLayout = new QVBoxLayout(block_);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(10);

    auto* card = new QWidget;
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(10);
    shortcut_ = new ShortcutButton(std::nullopt, 0, card);
    cardLayout->addWidget(shortcut_, 0, Qt::AlignHCenter);
    auto* description = plainLabel(localized("slide.settings.shortcut.description"), fontSize - 1, card);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter);
    description->setForegroundRole(QPalette::PlaceholderText);
    cardLayout->addWidget(description);

    // Adds a title and value row with its slider below, returning the slider and setting the
    // caller's label pointer through the reference. The slider starts at its lower bound and the
    // label empty until reloadSettings() fills both.
    auto addSlider = [&](const QString& titleKey, double lower, double upper, double step, QLabel*& value) {
        auto* row = new QHBoxLayout;
        row->addWidget(plainLabel(localized(titleKey), fontSize, card));
        row->addStretch();
        value = plainLabel({}, fontSize, card);
        QPalette palette = value->palette();
        palette.setColor(QPalette::WindowText, accent);
        value->setPalette(palette);
        row->addWidget(value);
        cardLayout->addLayout(row);
        auto* slider = new CustomSlider(lower, lower, upper, step, {}, card);
        cardLayout->addWidget(slider);
        return slider;
    };
    delay_ = addSlider("slide.settings.delay.title", 0.1, 0.5, 0.1, delayValue_);
    distance_ = addSlider("slide.settings.tolerance.title", 5, 20, 1, distanceValue_);
    margin_ = addSlider("slide.settings.margin.title", 1, 20, 1, marginValue_);

    auto* undockRow = new QHBoxLayout;
    undockRow->setSpacing(5);
    undockRow->addWidget(plainLabel(localized("slide.settings.auto_undock.title"), fontSize, card));
    undockRow->addStretch();
    autoUndock_ = new SwitchToggle(card);
    autoUndock_->setObjectName("slideAutoUndock");
    undockRow->addWidget(autoUndock_);
    cardLayout->addLayout(undockRow);
    blockLayout->addWidget(settingsCard(card));

    tip_ = new ToggleRowButton(localized("quova.message.tip"), fontSize, true, block_);
    blockLayout->addWidget(tip_);
    layout->addWidget(block_);
    // A child of the block, so hiding or disabling the block affects it too; applyEnabled() shows
    // and raises it.
    overlay_ = new DisabledOverlay(8, block_);

    // Runs once all controls exist, as it touches each of them, and before the connections, so
    // filling the page at start cannot write settings back.
    reloadSettings();

    connect(enable_, &QAbstractButton::toggled, this, [this](bool on) {
        applyEnabled(on);
        SettingsStore::shared().setValue("slide", on);
        notifyChanged();
    });
    connect(shortcut_, &ShortcutButton::clicked, this, &SlideSettingView::openShortcutDialog);
    connect(delay_, &CustomSlider::valueWritten, this, [this](double v) {
        delayValue_->setText(slideDelayText(v));
        writeNumber("slideDelay", v, true);
    });
    connect(distance_, &CustomSlider::valueWritten, this, [this](double v) {
        // The cast drops any fraction, so 7.9 would show as 7, while the store receives the value
        // unrounded.
        distanceValue_->setText(QString::number(qint64(v)));
        writeNumber("slideDistance", v, true);
    });
    connect(margin_, &CustomSlider::valueWritten, this, [this](double v) {
        marginValue_->setText(QString::number(qint64(v)));
        writeNumber("slideMargin", v, true);
    });
    connect(autoUndock_, &QAbstractButton::toggled, this, [](bool on) {
        SettingsStore::shared().setValue("slideAutoUndock", on);
        notifyChanged();
    });
    // Stored without a notification, unlike the other switches.
    connect(tip_, &ToggleRowButton::toggled, this,
            [](bool on) { SettingsStore::shared().setValue("slideTip", on); });
}

void SlideSettingView::reloadSettings() {
    // setChecked() would otherwise emit toggled and run the handlers that store the value and
    // notify. The blockers last until the function returns.
    const QSignalBlocker b1(enable_), b2(autoUndock_), b3(tip_);
    enable_->setChecked(Slide::isEnabled());
    // The blocked signal cannot reach applyEnabled(), so the block and overlay are updated
    // directly.
    applyEnabled(Slide::isEnabled());
    const auto key = Slide::shortcutKey();
    const auto flags = Slide::shortcutFlags();
    // The no-shortcut key becomes nullopt, so the button receives no key rather than the marker
    // value.
    shortcut_->setShortcut(key == Slide::noShortcutKey ? std::nullopt : std::optional(key), flags);
    delay_->setValue(Slide::delay());
    delayValue_->setText(slideDelayText(Slide::delay()));
    distance_->setValue(Slide::distance());
    distanceValue_->setText(QString::number(qint64(Slide::distance())));
    margin_->setValue(Slide::margin());
    marginValue_->setText(QString::number(qint64(Slide::margin())));
    autoUndock_->setChecked(Slide::autoUndock());
    tip_->setOn(Slide::showTip());
}

void SlideSettingView::applyEnabled(bool on) {
    // Disabling the parent disables every control inside it, without changing their own values.
    block_->setEnabled(on);
    overlay_->setVisible(!on);
    // Puts the overlay above its siblings in the block, which would otherwise be able to cover it.
    if (!on) overlay_->raise();
}

bool SlideSettingView::settingsCovered() const {
    // isHidden() tells whether the overlay itself was hidden. isVisible() would also be false
    // while the page's window is not shown, even with the feature off.
    return !overlay_->isHidden() && !block_->isEnabled();
}

void SlideSettingView::writeNumber(const QString& key, double value, bool notify) {
    SettingsStore::shared().setValue(key, value);
    if (notify) notifyChanged();
}

void SlideSettingView::openShortcutDialog() {
    ShortcutDialog::Binding binding;
    // Reads the settings at each call instead of capturing them, so the dialog gets the current
    // shortcut even after a write.
    binding.read = [] { return StoredShortcut{Slide::shortcutKey(), Slide::shortcutFlags()}; };
    binding.write = [this](StoredShortcut stored) {
        // A refused shortcut shows a toast and returns before anything is stored, so the previous
        // one stays in force. For example, a plain letter key with no modifier bits ends here.
        if (!isStorableSlideShortcut(stored.keyCode, stored.flags)) {
            AppPrompts::showToast(localized("slide.settings.shortcut.needs_modifier"));
            return;
        }
        SettingsStore::shared().setValue("slideShortcutKey", uint(stored.keyCode));
        SettingsStore::shared().setValue("slideShortcutFlags", qulonglong(stored.flags));
        // Both halves must be stored first, so that the claim is not refreshed with a new key and
        // old flags. The reload then shows the stored shortcut on the button.
        SlideMonitor::shared().refreshShortcutClaim();
        reloadSettings();
    };
    auto* dialog = new ShortcutDialog(localized("quova.shortcut.dialog.title"), {}, binding, {}, this);
    // Each opening creates a new dialog, which deletes itself on closing; if this view goes first,
    // it deletes the dialog as its child.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->present();
}

} // namespace vl
