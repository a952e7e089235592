/*
 * Builds the settings page of the Space feature and stores what the user changes there. The
 * setters bring their control in line without its signal and then write the setting; those for the
 * feature switch and the shortcut also post SpaceConfigChanged. Snapshots go through the manager
 * instead, and the list is built anew from it after each change made here and whenever
 * SpaceDataChanged is posted.
 */
#include "Space/SpaceSettingView.h"

#include "Base/Debug.h"
#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Components/Backgrounds.h"
#include "Components/CancelAlert.h"
#include "Components/DisabledOverlay.h"
#include "Components/KitStyle.h"
#include "Components/SelectAddButton.h"
#include "Components/SettingsCard.h"
#include "Components/ShortcutButton.h"
#include "Components/ShortcutDialog.h"
#include "Components/SwitchToggle.h"
#include "Input/Keyboard.h"
#include "Space/SnapshotCounts.h"
#include "Space/Space.h"
#include "Space/SpaceManager.h"
#include "Space/SpaceWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vl {

namespace {
using SpaceWidgets::fz;
using SpaceWidgets::plainLabel;

// Carries no values, so observers read the settings themselves. The setting must therefore be
// stored before this is called. SpaceMonitor renews its key claim on it.
void postConfigChanged() {
    NotificationCenter::shared().post("SpaceConfigChanged");
}
} // namespace

// Gives the screens and the applications as one line, with two spaces between them.
QString SpaceSettingView::countsText(const SpaceTable& snapshot) {
    const SnapshotCountTexts counts = snapshotCountTexts(snapshot);
    return counts.screens + "  " + counts.apps;
}

// Controls get their stored values before their signals are connected, so building the page writes
// no setting.
SpaceSettingView::SpaceSettingView(SpaceManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
    setFixedWidth(460);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background =
        new BlurredBackground(VisualMaterial::underWindowBackground, BlendingMode::behindWindow, 1.0, this);
    // The material holds the page's controls here: it must pass clicks on to them, which a
    // backdrop's transparency for mouse events would keep from every child.
    background->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    outer->addWidget(background);
    auto* page = new QVBoxLayout(background);
    page->setContentsMargins(15, 15, 15, 15);
    page->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->addWidget(plainLabel(localized("vantaloop.struct.feature.space.title"), fz + 1, background, false,
                                 QFont::Medium));
    header->addStretch();
    enableSwitch_ = new SwitchToggle(Space::isEnabled(), background);
    connect(enableSwitch_, &QAbstractButton::toggled, this, &SpaceSettingView::setFeatureEnabled);
    header->addWidget(enableSwitch_);
    page->addLayout(header);

    sections_ = new QWidget(background);
    auto* sections = new QVBoxLayout(sections_);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(10);
    page->addWidget(sections_);

    // General: shortcut, restore mode, skip minimized.
    auto* general = new QWidget;
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->setContentsMargins(0, 0, 0, 0);
    generalLayout->setSpacing(10);
    shortcutButton_ = new ShortcutButton(Space::shortcutKey(), Space::shortcutFlags(), general);
    // The dialog gets functions instead of values: one reads the stored shortcut, the other writes
    // the new one through writeShortcut().
    connect(shortcutButton_, &QAbstractButton::clicked, this, [this] {
        auto* dialog = new ShortcutDialog(
            localized("quova.shortcut.dialog.title"), {},
            {[] {
                 return StoredShortcut{Space::shortcutKey(), Space::shortcutFlags()};
             },
             {}},
            [this](std::optional<std::uint16_t> key, std::uint64_t flags) { writeShortcut(key, flags); },
            window());
        // Turns a key without modifiers down while the dialog is still open; writeShortcut() tests
        // the shortcut again before storing it.
        dialog->setSaveCheck(
            ShortcutDialog::refusingBareKeys(localized("space.settings.shortcut.needs_modifier")));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->present();
    });
    generalLayout->addWidget(shortcutButton_, 0, Qt::AlignHCenter);
    auto* description = plainLabel(localized("space.settings.shortcut.description"), fz - 1, general, true);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    generalLayout->addWidget(description);

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(plainLabel(localized("space.settings.restore.mode"), fz, general));
    modeRow->addStretch();
    restoreMode_ = new QComboBox(general);
    // The rows follow the order of kAllSpaceRestoreModes, so a row number is an index into that
    // array. The cast below also needs each mode's enum value to equal its position there.
    for (const SpaceRestoreMode mode : kAllSpaceRestoreModes)
        restoreMode_->addItem(title(mode));
    restoreMode_->setCurrentIndex(int(Space::restoreMode()));
    // Connected after filling: a combo box selects its first item when that is added, which would
    // store the first mode over the user's choice.
    connect(restoreMode_, &QComboBox::currentIndexChanged, this, &SpaceSettingView::setRestoreMode);
    modeRow->addWidget(restoreMode_);
    generalLayout->addLayout(modeRow);

    auto* skipRow = new QHBoxLayout;
    skipRow->addWidget(plainLabel(localized("space.settings.skip_minimized"), fz, general));
    skipRow->addStretch();
    skipMinimized_ = new SwitchToggle(Space::skipMinimized(), general);
    connect(skipMinimized_, &QAbstractButton::toggled, this, &SpaceSettingView::setSkipMinimized);
    skipRow->addWidget(skipMinimized_);
    generalLayout->addLayout(skipRow);
    sections->addWidget(settingsCard(general));

    // The snapshots.
    auto* listHeader = new QHBoxLayout;
    listHeader->addWidget(
        plainLabel(localized("space.settings.snapshots.title"), fz + 1, sections_, false, QFont::Medium));
    listHeader->addStretch();
    auto* add = new SelectAddButton(QColor(0, 122, 255), fz, SelectAddButtonStyle::icon, sections_);
    // The lambda drops the checked flag that clicked carries, so the dialog opens with the default
    // background.
    connect(add, &QAbstractButton::clicked, this, [this] { addSnapshot(); });
    listHeader->addWidget(add);
    sections->addLayout(listHeader);
    auto* list = new QWidget;
    listLayout_ = new QVBoxLayout(list);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    sections->addWidget(settingsCard(list));
    overlay_ = new DisabledOverlay(8, sections_);
    // Creating the switch with its stored value emits no toggled signal to this page, so the
    // sections are brought in line by hand.
    showEnabled(enableSwitch_->isChecked());

    rebuildList();
    // Covers changes to the snapshots made elsewhere while the page exists. The observation is
    // kept in a member so that it lasts as long as the page.
    dataObservation_ = NotificationCenter::shared().observe("SpaceDataChanged",
                                                            [this](const QVariantMap&) { rebuildList(); });
}

// Serves the switch as well as direct callers, which is why it sets the switch too.
void SpaceSettingView::setFeatureEnabled(bool enabled) {
    {
        // Without the blocker a direct call would come back through toggled and store and post a
        // second time.
        const QSignalBlocker quiet(enableSwitch_);
        enableSwitch_->setChecked(enabled);
    }
    showEnabled(enabled);
    SettingsStore::shared().setValue("space", enabled);
    postConfigChanged();
}

// Disabling the container disables every control in it, while the feature switch stays usable
// because it sits in the header outside sections_.
void SpaceSettingView::showEnabled(bool enabled) {
    sections_->setEnabled(enabled);
    overlay_->setVisible(!enabled);
    // Raised above its siblings, which would otherwise draw over it if they were stacked later.
    if (!enabled) overlay_->raise();
}

void SpaceSettingView::setRestoreMode(int index) {
    // A combo box reports -1 when it has no current item; nothing is stored then.
    if (index < 0 || index >= int(kAllSpaceRestoreModes.size())) return;
    {
        const QSignalBlocker quiet(restoreMode_);
        restoreMode_->setCurrentIndex(index);
    }
    Space::setRestoreMode(kAllSpaceRestoreModes[size_t(index)]);
}

void SpaceSettingView::setSkipMinimized(bool skip) {
    {
        // Keeps setChecked() from calling this method again through toggled.
        const QSignalBlocker quiet(skipMinimized_);
        skipMinimized_->setChecked(skip);
    }
    SettingsStore::shared().setValue("spaceSkipMinimized", skip);
}

// Stores a new shortcut, or clears it when there is no key: the key then becomes Keyboard::noKey
// and the flags have all 64 bits set. Returns false for an unusable shortcut and leaves the
// settings and the button as they were.
bool SpaceSettingView::writeShortcut(std::optional<std::uint16_t> keyCode, std::uint64_t flags) {
    const std::uint16_t key = keyCode.value_or(Keyboard::noKey);
    const std::uint64_t mask = keyCode ? flags : ~std::uint64_t(0);
    if (keyCode && !Keyboard::isUsableShortcut(key, mask)) {
        Debug::log("Space shortcut refused: a key without modifiers would be taken from every application");
        return false;
    }
    auto& store = SettingsStore::shared();
    // Only values that differ are written and announced. Saving the same shortcut again posts
    // nothing, a new key with the same modifiers posts once, and changing both posts twice.
    if (Space::shortcutKey() != key) {
        store.setValue("spaceShortcutKey", QVariant::fromValue<quint64>(key));
        postConfigChanged();
    }
    if (Space::shortcutFlags() != mask) {
        store.setValue("spaceShortcutFlags", QVariant::fromValue<quint64>(mask));
        postConfigChanged();
    }
    shortcutButton_->setShortcut(key, mask);
    return true;
}

// Returns while the dialog is still open; the snapshot is saved later, through the second
// callback. The dialog deletes itself on closing, so the returned pointer must not be used after
// that.
SnapshotDialog* SpaceSettingView::addSnapshot(SnapshotDialog::Background background) {
    auto* dialog = new SnapshotDialog(
        SnapshotDialogMode::newSnapshot, std::nullopt, {},
        [](SpaceScreen screen) { return SpaceManager::captureWindows(screen); },
        [this](const SnapshotDialog::Values& values, const QList<WindowSnapshot>& windows) {
            saveNewSnapshot(values, windows);
        },
        window(), std::move(background));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Blocks the settings window only, without stopping the code here: show() returns at once.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    return dialog;
}

// Takes the windows the dialog already captured instead of capturing again, when the dialog itself
// would be on screen. The rebuild does not rely on a notification, and a second one yields the
// same rows.
void SpaceSettingView::saveNewSnapshot(const SnapshotDialog::Values& values,
                                       const QList<WindowSnapshot>& windows) {
    manager_.addSnapshot(values.name, values.screen, values.focus, windows);
    rebuildList();
}

void SpaceSettingView::deleteSnapshot(qint64 id) {
    manager_.deleteSpace(id);
    rebuildList();
}

void SpaceSettingView::confirmDelete(const SpaceTable& snapshot) {
    CancelAlert::Options options;
    options.confirmDestroys = true;
    const qint64 id = snapshot.id;
    // Holds the page weakly and the snapshot by its id, since the answer may come after the page
    // is gone or the list has been rebuilt.
    options.onConfirm = [self = QPointer<SpaceSettingView>(this), id] {
        if (self) self->deleteSnapshot(id);
    };
    CancelAlert::show(localized("space.dialog.remove.title").arg(snapshot.name), {},
                      localized("quova.message.confirm"), localized("quova.message.cancel"), options);
}

void SpaceSettingView::rebuildList() {
    // Taking an item hands it over to the caller, and deleting a layout item leaves its widget
    // alive, so both need their own cleanup.
    while (auto* item = listLayout_->takeAt(0)) {
        // Hidden now: until its deletion comes round it would still draw under the new rows.
        if (auto* widget = item->widget()) {
            widget->hide();
            // Deferred because a rebuild can be set off by a row's own button, whose click may
            // still be in progress.
            widget->deleteLater();
        }
        delete item;
    }
    const QList<SpaceTable> spaces = manager_.availableSpaces();
    // Both members are set before the early return, so an empty list leaves a count of 0 and no
    // scrolling.
    rowCount_ = int(spaces.size());
    // Four snapshots fit without scrolling; the fifth turns it on.
    listScrolls_ = spaces.size() >= 5;
    QWidget* holder = listLayout_->parentWidget();
    if (spaces.isEmpty()) {
        listLayout_->addWidget(plainLabel(localized("space.settings.snapshots.empty"), fz - 1, holder, true));
        return;
    }
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(8);
    for (const SpaceTable& snapshot : spaces) {
        auto* row = new QWidget(rows);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(5);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            SpaceWidgets::elidedLabel(snapshot.name, fz, row, Qt::ElideRight, false, QFont::Medium));
        // A damaged snapshot shows why it cannot be used in place of its counts, and it can still
        // be deleted.
        texts->addWidget(plainLabel(snapshot.damaged ? unusableSnapshotText(snapshot) : countsText(snapshot),
                                    fz - 2, row, true));
        // The stretch gives the texts all the spare width and keeps the delete button at the right
        // edge.
        rowLayout->addLayout(texts, 1);
        auto* trash = new QToolButton(row);
        trash->setText(QStringLiteral("\u2715"));
        trash->setToolTip(localized("quova.info.delete"));
        trash->setAutoRaise(true);
        // Captures a copy of the snapshot, because the list it comes from is gone by the time of
        // the click.
        connect(trash, &QToolButton::clicked, this, [this, snapshot] { confirmDelete(snapshot); });
        rowLayout->addWidget(trash);
        rowsLayout->addWidget(row);
    }
    SpaceWidgets::addBoundedList(listLayout_, rows, rowCount_);
}

} // namespace vl
