/*
 * Builds the switcher's settings page and writes each change to the settings as soon as the user
 * makes it, with no separate apply step. The mode, size, slider and on/off controls store their
 * value and then post a notification, so listeners find the new value when they read the settings.
 * The shortcut takes another path: it is checked, stored, and claimed again through the monitor,
 * whose answer decides whether the warning label shows. The on/off switch sits outside the card
 * that it disables, so it stays usable while the rest is covered.
 */
#include "Switcher/SwitcherSettingWin.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Components/CustomSlider.h"
#include "Components/DisabledOverlay.h"
#include "Components/KitStyle.h"
#include "Components/SettingsCard.h"
#include "Components/ShortcutButton.h"
#include "Components/ShortcutDialog.h"
#include "Components/SwitchToggle.h"
#include "Components/TextTone.h"
#include "Platform/InputEvent.h"
#include "Services/AppPrompts.h"
#include "Switcher/Switcher.h"
#include "Switcher/SwitcherMonitor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace vl {

namespace {
// The base text size: the heading is one larger (13), the notes under the shortcut one smaller
// (11).
constexpr qreal fz = 12;

// Call this after the new value is stored, since the notification carries no value and listeners
// have to read it themselves.
void announce() {
    NotificationCenter::shared().post("SwitcherConfigChanged");
}

QLabel* plainLabel(const QString& text, qreal size, QWidget* parent, bool secondary = false) {
    auto* label = new QLabel(text, parent);
    // QLabel otherwise guesses the format, and a text that looks like markup would be rendered as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(kit::systemFont(size));
    label->setWordWrap(true);
    if (secondary) {
        kit::setTextTone(label, kit::TextTone::secondary);
    }
    return label;
}

// Cuts the fraction off rather than rounding, so 7.9 shows as 7. NaN and infinity give an empty
// text, because converting them to an integer is undefined.
QString integerPart(double value) {
    return std::isfinite(value) ? QString::number(static_cast<long long>(value)) : QString();
}

// The row has no parent yet; the caller's addLayout takes ownership of it. The stretch keeps the
// picker at the right edge.
QHBoxLayout* pickerRow(const QString& title, QComboBox* picker, QWidget* parent) {
    auto* row = new QHBoxLayout();
    row->setSpacing(5);
    row->addWidget(plainLabel(title, fz, parent));
    row->addStretch();
    row->addWidget(picker);
    return row;
}

// "Title: 300" beside its slider; the label follows the slider's steps.
QHBoxLayout* sliderRow(const QString& title, const QString& key, double stored, double lower, double upper,
                       double step, QWidget* parent) {
    auto* row = new QHBoxLayout();
    row->setSpacing(5);
    auto* label = plainLabel(title + ": " + integerPart(stored), fz, parent);
    auto* slider = new CustomSlider(
        stored, lower, upper, step, [](double) { return QString(); }, parent);
    slider->setObjectName(key);
    // The label and the slider are both children of `parent`, which is also the connection's
    // context, so the captured label pointer lasts as long as the connection can fire.
    QObject::connect(slider, &CustomSlider::valueWritten, parent, [label, title, key](double value) {
        label->setText(title + ": " + integerPart(value));
        SettingsStore::shared().setValue(key, value);
        announce();
    });
    row->addWidget(label, 1);
    row->addWidget(slider, 1);
    return row;
}
} // namespace

SwitcherSettingWin::SwitcherSettingWin()
    : SettingsWindowHolder({}, "vantaloop.struct.feature.switcher.title", &SwitcherSettingWin::makePage) {}

SwitcherSettingWin& SwitcherSettingWin::shared() {
    static SwitcherSettingWin instance;
    return instance;
}

QWidget* SwitcherSettingWin::makePage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setFixedWidth(460);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(10);

    auto* header = new QHBoxLayout();
    auto* heading = plainLabel(localized("vantaloop.struct.feature.switcher.title"), fz + 1, page);
    heading->setFont(kit::systemFont(fz + 1, QFont::Medium));
    header->addWidget(heading);
    header->addStretch();
    auto* enable = new SwitchToggle(page);
    enable->setObjectName("switcher");
    enable->setChecked(Switcher::isEnabled());
    header->addWidget(enable);
    column->addLayout(header);

    auto* content = new QWidget(page);
    auto* rows = new QVBoxLayout(content);
    rows->setSpacing(10);
    rows->setContentsMargins(0, 0, 0, 0);

    // Turns the 0xFFFF of "no shortcut" into an empty optional for the button. It reads the
    // getters at each call, so the same lambda serves again after a new shortcut is stored.
    const auto storedKey = [] {
        return Switcher::shortcutKey() == 0xFFFF ? std::nullopt
                                                 : std::optional<std::uint16_t>(Switcher::shortcutKey());
    };
    auto* shortcut = new ShortcutButton(storedKey(), Switcher::shortcutFlags(), content);
    shortcut->setObjectName("shortcut");
    rows->addWidget(shortcut, 0, Qt::AlignHCenter);
    auto* description =
        plainLabel(localized("switcher.settings.shortcut.description"), fz - 1, content, true);
    description->setAlignment(Qt::AlignCenter);
    rows->addWidget(description);
    // Many window managers keep Alt+Tab for themselves: say so and invite another combination.
    auto* unavailable = plainLabel(localized("switcher.settings.shortcut.unavailable"), fz - 1, content);
    unavailable->setObjectName("unavailable");
    unavailable->setAlignment(Qt::AlignCenter);
    kit::setTextTone(unavailable, kit::TextTone::warning);
    // Hidden while the monitor is not running, and also when no shortcut is set, as
    // isShortcutAvailable is true with nothing claimed. The label already has a parent, so showing
    // it before it joins the layout opens no window of its own.
    const auto refreshAvailability = [unavailable] {
        unavailable->setVisible(SwitcherMonitor::shared().isActive() &&
                                !SwitcherMonitor::shared().isShortcutAvailable());
    };
    refreshAvailability();
    rows->addWidget(unavailable);
    QObject::connect(
        shortcut, &QAbstractButton::clicked, page, [page, shortcut, storedKey, refreshAvailability] {
            auto* dialog = new ShortcutDialog(
                localized("quova.shortcut.dialog.title"), {},
                {[] {
                     return StoredShortcut{Switcher::shortcutKey(), Switcher::shortcutFlags()};
                 },
                 [shortcut, storedKey, refreshAvailability](StoredShortcut stored) {
                     // The panel finishes when the modifiers are let go: a bare key could never finish.
                     if (stored.keyCode != 0xFFFF && (stored.flags & EventFlags::ShortcutModifiers) == 0) {
                         AppPrompts::showToast(localized("switcher.settings.shortcut.needs_modifier"));
                         return;
                     }
                     // The order matters: refreshClaim reads both the key and the flags back from
                     // the settings, so both are written first, and the warning can only be judged
                     // once the new claim has been tried.
                     auto& store = SettingsStore::shared();
                     store.setValue("switcherShortcutKey", QVariant::fromValue<quint64>(stored.keyCode));
                     store.setValue("switcherShortcutFlags", QVariant::fromValue<quint64>(stored.flags));
                     shortcut->setShortcut(storedKey(), Switcher::shortcutFlags());
                     SwitcherMonitor::shared().refreshClaim();
                     refreshAvailability();
                 }},
                {}, page);
            // Each click makes a new dialog, which would otherwise pile up under the page until
            // the page itself goes.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->present();
        });

    auto* mode = new QComboBox(content);
    mode->setObjectName("switcherMode");
    for (SwitcherMode m : {SwitcherMode::switchMode, SwitcherMode::selectMode})
        mode->addItem(title(m), rawValue(m));
    // The index follows the order in which the loop above adds the modes: 0 for switchMode, 1 for
    // selectMode.
    mode->setCurrentIndex(Switcher::isSelectMode() ? 1 : 0);
    // QComboBox emits activated only for a choice by the user, so setting the index from code
    // stores and announces nothing. The item's data is stored, not its title, which depends on the
    // language.
    QObject::connect(mode, &QComboBox::activated, page, [mode](int) {
        SettingsStore::shared().setValue("switcherMode", mode->currentData().toString());
        announce();
    });
    rows->addLayout(pickerRow(localized("switcher.settings.mode.title"), mode, content));

    auto* size = new QComboBox(content);
    size->setObjectName("switcherSize");
    for (SwitcherSize s : {SwitcherSize::small, SwitcherSize::medium, SwitcherSize::large})
        size->addItem(title(s), rawValue(s));
    // Uses the enum value as the index, so the loop above must add the sizes in the enum's order:
    // medium is 1 in both.
    size->setCurrentIndex(int(Switcher::size()));
    QObject::connect(size, &QComboBox::activated, page, [size](int) {
        Switcher::setSize(switcherSizeFromRaw(size->currentData().toString()));
        announce();
    });
    rows->addLayout(pickerRow(localized("switcher.settings.size.title"), size, content));

    // The labels show what is stored, as it is; the sliders clamp once they are moved.
    auto& store = SettingsStore::shared();
    // Read straight from the store rather than through Switcher::width(), which clamps. In steps
    // of 50, the range from 150 to 600 has 10 positions.
    rows->addLayout(sliderRow(localized("switcher.settings.width.title"), "switcherWidth",
                              store.doubleOr("switcherWidth", Switcher::defaultWidth), Switcher::minWidth,
                              Switcher::maxWidth, 50, content));
    rows->addLayout(sliderRow(localized("switcher.settings.maxItemsPerColumn.title"),
                              "switcherMaxItemsPerColumn",
                              store.doubleOr("switcherMaxItemsPerColumn", Switcher::defaultItemsPerColumn),
                              Switcher::minItemsPerColumn, Switcher::maxItemsPerColumnLimit, 1, content));

    SettingsCard* card = settingsCard(content, 10);
    column->addWidget(card);
    // Switched off, the settings rest under the kit's frosted cover, as on every feature page.
    auto* overlay = new DisabledOverlay(6, card);
    overlay->setObjectName("disabledOverlay");
    // Disabling the content also stops keyboard input, which a cover alone would let through. The
    // overlay is raised so that it lies above the card's other children.
    const auto applyEnabled = [content, overlay](bool on) {
        content->setEnabled(on);
        overlay->setVisible(!on);
        if (!on) overlay->raise();
    };
    // Applied once by hand: the switch got its state before the connection below existed, so no
    // signal brings the card into line with it.
    applyEnabled(enable->isChecked());
    QObject::connect(enable, &QAbstractButton::toggled, page, [applyEnabled](bool on) {
        // Stored before the announcement, so that listeners which check whether the switcher is
        // enabled see the new state.
        SettingsStore::shared().setValue("switcher", on);
        applyEnabled(on);
        announce();
    });
    return page;
}

} // namespace vl
