/*
 * Lets the user bind modifiers to actions and launcher links, on three tabs. Bindings are held as
 * indexes into opts_, and turned into stored text when written. A choice takes the modifier away
 * from its other holders, writes each affected key, and ends in changed(), which redraws, signals
 * the page and notifies observers. Links arrive separately: each time the section is shown they
 * are copied, sorted on a worker and handed back to build the rows. refresh() brings the widgets
 * in line with the state and needs the tabs to be built first.
 */
#include "Gestures/SwiftKeyboardShortcutSection.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Components/KitStyle.h"
#include "Components/ModeButtonLabel.h"
#include "Components/SettingsCard.h"
#include "Components/Tooltip.h"
#include "Gestures/GestureSectionParts.h"
#include "Gestures/SwiftKeyboard.h"
#include "Gestures/SwiftModeTitles.h"
#include "Gestures/SwiftSettingWin.h"
#include "Input/Keyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

namespace vl {

namespace {

// The key as every page names it (Super, Ctrl, Alt, Shift, Esc); the stored text stays as it is.
QString shownName(SwiftShortcut shortcut) {
    // Modifiers have a flag bit and take their display name from it; a shortcut without one is
    // shown by its raw text. value(0) gives an empty string if no name is returned.
    if (const std::uint64_t flag = flagBit(shortcut)) return Keyboard::modifierNames(flag).value(0);
    return rawValue(shortcut);
}

const QString configChangedName = QStringLiteral("SwiftKeyboardConfigChanged");

bool hasTooltip(SwiftKeyboardAction action) {
    return action == SwiftKeyboardAction::minimize || action == SwiftKeyboardAction::maximize ||
           action == SwiftKeyboardAction::close;
}

using GestureParts::fallbackIcon;
using GestureParts::featureIsOff;
using GestureParts::setInert;

} // namespace

// Translates the stored shortcuts into positions in opts. With opts holding command and control, a
// stored control becomes 1, while a stored option is not offered and leaves the action empty. The
// store itself is not changed.
SwiftKeyboardBindings SwiftKeyboardBindings::load(const std::vector<SwiftShortcut>& opts) {
    SwiftKeyboardBindings bindings;
    for (SwiftKeyboardAction action : kSwiftKeyboardActions) {
        const auto shortcut = SwiftKeyboard::shortcut(action);
        const auto it = std::find(opts.begin(), opts.end(), shortcut.value_or(SwiftShortcut::disabled));
        // The shortcut test matters if opts contains disabled: an unbound action would then be
        // found there and look bound.
        if (shortcut && it != opts.end()) bindings.of(action) = int(it - opts.begin());
    }
    bindings.maxMode = swiftMaximizeModeFromRaw(
                           SettingsStore::shared().stringOr(QStringLiteral("swiftKeyboardMaximizeMode"), {}))
                           .value_or(SwiftMaximizeMode::max);
    bindings.closeMode = SwiftKeyboard::closeMode();
    return bindings;
}

SwiftKeyboardShortcutSection::SwiftKeyboardShortcutSection(SwiftKeyboardShortcutColors colors, qreal fz,
                                                           std::vector<SwiftShortcut> opts,
                                                           SwiftKeyboardBindings bindings,
                                                           std::optional<QString> selectedSubTab,
                                                           QWidget* parent)
    : QWidget(parent), colors_(std::move(colors)), fz_(fz), opts_(std::move(opts)), bindings_(bindings),
      selectedSubTab_(std::move(selectedSubTab)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->setAlignment(Qt::AlignTop);
    // This also fills tabButtons_, which refresh() indexes.
    layout->addWidget(buildTabColumn(), 0, Qt::AlignTop);

    pages_ = new QStackedWidget();
    // The pages must be added in tab-number order, window actions, features, links, because
    // refresh() uses selectedTab_ as the page index.
    pages_->addWidget(buildActionTab({SwiftKeyboardAction::minimize, SwiftKeyboardAction::restore,
                                      SwiftKeyboardAction::maximize, SwiftKeyboardAction::close}));
    pages_->addWidget(
        buildActionTab({SwiftKeyboardAction::launcher, SwiftKeyboardAction::space, SwiftKeyboardAction::focus,
                        SwiftKeyboardAction::slide, SwiftKeyboardAction::switcher}));
    pages_->addWidget(buildLinksTab());
    layout->addWidget(settingsCard(pages_, 10), 1, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Comes last because refresh() touches the tab buttons, the pages and the mode buttons created
    // above.
    refresh();
}

// Disabled is not offered as a choice, since clicking the selected button again removes the
// binding.
std::vector<SwiftShortcut> SwiftKeyboardShortcutSection::defaultOptions() {
    std::vector<SwiftShortcut> options;
    for (SwiftShortcut shortcut : kSwiftShortcutCases)
        if (shortcut != SwiftShortcut::disabled) options.push_back(shortcut);
    return options;
}

QWidget* SwiftKeyboardShortcutSection::buildTabColumn() {
    return GestureParts::makeTabColumn(fz_, tabButtons_, this, [this](int tab) { setSelectedTab(tab); });
}

QWidget* SwiftKeyboardShortcutSection::buildActionTab(const std::vector<SwiftKeyboardAction>& actions) {
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (SwiftKeyboardAction action : actions)
        addActionRow(layout, action);
    layout->addStretch(1);
    return page;
}

// Builds the title line, one button per option and, for maximize and close, a row of modes. The
// action's number picks its title and its button list, so both tables depend on the enum's order.
void SwiftKeyboardShortcutSection::addActionRow(QVBoxLayout* layout, SwiftKeyboardAction action) {
    auto* header = new QHBoxLayout();
    header->setSpacing(5);
    auto* label = new QLabel(localized(kSwiftKeyboardActionInfo[std::size_t(action)].titleKey));
    label->setFont(kit::systemFont(fz_));
    header->addWidget(label);
    if (hasTooltip(action)) header->addWidget(GestureParts::makeHelpMark(fz_));
    header->addStretch(1);
    layout->addLayout(header);

    QColor color = colors_.features;
    if (action == SwiftKeyboardAction::minimize || action == SwiftKeyboardAction::restore)
        color = colors_.minimize;
    else if (action == SwiftKeyboardAction::maximize)
        color = colors_.maximize;
    else if (action == SwiftKeyboardAction::close)
        color = colors_.close;

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(5);
    for (int index = 0; index < int(opts_.size()); ++index) {
        auto* button = new ShortcutButtonLabel(shownName(opts_[std::size_t(index)]), false, color, fz_);
        // Index and action are captured by value, as both change or end before a click can arrive.
        connect(button, &QAbstractButton::clicked, this,
                [this, index, action] { selectShortcut(index, action); });
        buttons->addWidget(button);
        // Buttons are appended in opts_ order, so a button's position equals the index kept in
        // bindings_. refresh() and shortcutButton() rely on this.
        shortcutButtons_[std::size_t(action)].push_back(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    if (action == SwiftKeyboardAction::maximize)
        layout->addLayout(GestureParts::makeModeRow<SwiftMaximizeMode>(
            kSwiftMaximizeModes, color, fz_, this, [this](SwiftMaximizeMode mode) { setMaximizeMode(mode); },
            maximizeModeButtons_));
    if (action == SwiftKeyboardAction::close)
        layout->addLayout(GestureParts::makeModeRow<SwiftCloseMode>(
            kSwiftCloseModes, color, fz_, this, [this](SwiftCloseMode mode) { setCloseMode(mode); },
            closeModeButtons_));
}

QWidget* SwiftKeyboardShortcutSection::buildLinksTab() {
    return GestureParts::makeLinksArea(linkRows_);
}

void SwiftKeyboardShortcutSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reloads on each showing, because links and their shortcuts may have changed while the
    // section was hidden. The action bindings are not reread here; they come through the
    // constructor or setBindings.
    loadData();
}

// Works in two stages. The link shortcuts are read and displayed at once, and the list of links
// follows when the worker is done.
void SwiftKeyboardShortcutSection::loadData() {
    // Applied at every load, so a section opened for this sub-tab returns to the features tab each
    // time it is shown.
    if (selectedSubTab_ && *selectedSubTab_ == AppIdentity::appName()) selectedTab_ = featuresTab;

    std::map<qint64, int> loaded;
    const auto rows = gesture::keyboardLinks();
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        for (int index = 0; index < int(opts_.size()); ++index) {
            // Stored text that matches no offered option is skipped, and that link then shows as
            // having no shortcut.
            if (rawValue(opts_[std::size_t(index)]) == it.value()) {
                loaded[it.key()] = index;
                break;
            }
        }
    }
    linkShortcuts_ = std::move(loaded);
    refresh();

    // The launcher's links are copied here and sorted on a worker; only values cross over.
    QPointer<SwiftKeyboardShortcutSection> self(this);
    // The guarded pointer just travels through the worker and is tested in the queued block, since
    // the section may have been deleted while sorting ran. The lambda is mutable so that the
    // copied links can be moved on.
    QThreadPool::globalInstance()->start([self, links = gesture::links()]() mutable {
        auto sorted = loadLinks(std::move(links));
        MainQueue::async([self, sorted = std::move(sorted)]() mutable {
            if (self) self->setSortedLinks(std::move(sorted));
        });
    });
}

// Leaves out entries with id -1 and orders the rest by panel, then by position. Links at (panel 2,
// order 0), (1, 5) and (1, 1) come out as (1, 1), (1, 5), (2, 0); full ties keep their incoming
// order.
std::vector<GestureLink> SwiftKeyboardShortcutSection::loadLinks(std::vector<GestureLink> links) {
    std::erase_if(links, [](const GestureLink& link) { return link.id == -1; });
    std::stable_sort(links.begin(), links.end(), [](const GestureLink& a, const GestureLink& b) {
        if (a.panelId != b.panelId) return a.panelId < b.panelId;
        return a.orderIndex < b.orderIndex;
    });
    return links;
}

void SwiftKeyboardShortcutSection::setSortedLinks(std::vector<GestureLink> links) {
    // Shown again with the same links: the rows stay as they are.
    if (links != sortedLinks_ || linkPickers_.size() != sortedLinks_.size()) {
        sortedLinks_ = std::move(links);
        rebuildLinkRows();
        refresh();
    }
    // Sent even when nothing was rebuilt, so a listener waiting for the load hears of it in both
    // cases.
    emit linksLoaded();
}

void SwiftKeyboardShortcutSection::rebuildLinkRows() {
    // The map holds plain pointers to pickers inside the rows, so it is emptied before those rows
    // are scheduled for deletion.
    linkPickers_.clear();
    while (linkRows_->count() > 0) {
        QLayoutItem* item = linkRows_->takeAt(0);
        // Deletion is deferred, so a row whose picker is still delivering a signal outlives that
        // call. The stretch at the end has no widget, hence the test.
        if (QWidget* row = item->widget()) row->deleteLater();
        // takeAt hands the layout item to the caller, and the row widget is not deleted along with
        // it.
        delete item;
    }
    for (const GestureLink& link : sortedLinks_) {
        auto* row = new QWidget();
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);

        auto* icon = new QLabel(row);
        icon->setFixedSize(18, 18);
        const qreal ratio = devicePixelRatioF();
        // Sizes are multiplied by the screen ratio and the ratio is then set on the pixmap. At
        // ratio 2 a link's icon is scaled to fit 36 by 36 pixels and shown within 18 by 18, which
        // keeps it sharp.
        QPixmap pixmap = link.icon.isNull() ? fallbackIcon(this, link.linkType).pixmap(QSize(14, 14), ratio)
                                            : QPixmap::fromImage(link.icon).scaled(QSize(18, 18) * ratio,
                                                                                   Qt::KeepAspectRatio,
                                                                                   Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(ratio);
        icon->setPixmap(pixmap);
        icon->setAlignment(Qt::AlignCenter);
        layout->addWidget(icon);

        auto* name = new QLabel(row);
        // Link names come from data, so plain text is forced to keep markup in them from being
        // interpreted.
        name->setTextFormat(Qt::PlainText);
        name->setText(link.title.value_or(link.name));
        name->setFont(kit::systemFont(fz_));
        // Ignoring the width hint lets a long name be cut off instead of widening the row.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(name, 1);

        auto* picker = new QComboBox(row);
        picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // This extra first entry shifts the options by one: picker entry 3 stands for option index
        // 2, and entry 0 means no shortcut.
        picker->addItem(localized(QStringLiteral("quova.info.none")));
        for (SwiftShortcut option : opts_)
            picker->addItem(shownName(option));
        // activated is emitted for the user's choice and not for setCurrentIndex, so refresh()
        // can't trigger a write. The link is captured by copy because sortedLinks_ may be replaced
        // later.
        connect(picker, &QComboBox::activated, this, [this, link](int entry) {
            setLinkShortcut(link, entry <= 0 ? std::nullopt : std::optional<int>(entry - 1));
        });
        layout->addWidget(picker);
        linkPickers_[link.id] = picker;
        linkRows_->addWidget(row);
    }
    linkRows_->addStretch(1);
}

// Takes over bindings from the page for display; nothing is stored or announced.
void SwiftKeyboardShortcutSection::setBindings(const SwiftKeyboardBindings& bindings) {
    bindings_ = bindings;
    refresh();
}

void SwiftKeyboardShortcutSection::setSelectedTab(int tab) {
    // An out-of-range number lands on the nearest tab, for example 5 on the links tab.
    selectedTab_ = std::clamp(tab, int(windowTab), int(linksTab));
    refresh();
}

// A removed binding is written as the disabled text and the key stays present.
// registerDefaultShortcut then finds text there and does not bring the default back.
void SwiftKeyboardShortcutSection::writeAction(SwiftKeyboardAction action) {
    const auto& index = bindings_.of(action);
    SettingsStore::shared().setValue(settingsKey(action), index ? rawValue(opts_[std::size_t(*index)])
                                                                : rawValue(SwiftShortcut::disabled));
}

void SwiftKeyboardShortcutSection::clearActionsHolding(int index, std::optional<SwiftKeyboardAction> except) {
    for (SwiftKeyboardAction other : kSwiftKeyboardActions) {
        // An empty except equals no action, so every holder of the index is cleared. Unbound
        // actions differ from any index and are skipped without a write.
        if (other == except || bindings_.of(other) != index) continue;
        bindings_.of(other).reset();
        writeAction(other);
    }
}

// Call it after the store has been updated, since observers of the notification read their
// settings back from there.
void SwiftKeyboardShortcutSection::changed() {
    refresh();
    emit bindingsChanged(bindings_);
    NotificationCenter::shared().post(configChangedName);
}

// Clicking the current choice unbinds it; any other click moves the modifier here. If space holds
// option 1 and the user picks 1 for close, close is written first, then space is written as
// disabled, and links holding 1 lose their stored shortcut.
void SwiftKeyboardShortcutSection::selectShortcut(int index, SwiftKeyboardAction action) {
    if (index < 0 || index >= int(opts_.size())) return;
    if (bindings_.of(action) == index) {
        bindings_.of(action).reset();
        writeAction(action);
        changed();
        return;
    }
    bindings_.of(action) = index;
    writeAction(action);
    clearActionsHolding(index, action);
    for (auto it = linkShortcuts_.begin(); it != linkShortcuts_.end();) {
        if (it->second == index) {
            gesture::deleteKeyboardLink(it->first);
            // Erasing invalidates the iterator, so the loop continues from the one erase returns.
            it = linkShortcuts_.erase(it);
        } else {
            ++it;
        }
    }
    changed();
}

std::optional<int> SwiftKeyboardShortcutSection::linkShortcut(const GestureLink& link) const {
    const auto it = linkShortcuts_.find(link.id);
    if (it == linkShortcuts_.end()) return std::nullopt;
    return it->second;
}

// An empty value removes the link's shortcut, and an index assigns it. Removing one that is not
// there, or choosing the index already held, returns early without a write or notification.
void SwiftKeyboardShortcutSection::setLinkShortcut(const GestureLink& link, std::optional<int> value) {
    if (!value) {
        if (linkShortcuts_.erase(link.id) == 0) return;
        gesture::deleteKeyboardLink(link.id);
        changed();
        return;
    }
    const int index = *value;
    if (index < 0 || index >= int(opts_.size()) || linkShortcut(link) == index) return;
    // No action is excepted, because the new holder is a link.
    clearActionsHolding(index, std::nullopt);
    for (auto it = linkShortcuts_.begin(); it != linkShortcuts_.end(); ++it) {
        if (it->first != link.id && it->second == index) {
            gesture::deleteKeyboardLink(it->first);
            linkShortcuts_.erase(it);
            // The iterator is no longer valid after the erase, so the loop has to end here.
            break;
        }
    }
    linkShortcuts_[link.id] = index;
    gesture::setKeyboardLink(link.id, rawValue(opts_[std::size_t(index)]));
    changed();
}

void SwiftKeyboardShortcutSection::setMaximizeMode(SwiftMaximizeMode mode) {
    // The mode is kept apart from the maximize shortcut, so unbinding the shortcut does not lose
    // it.
    bindings_.maxMode = mode;
    SettingsStore::shared().setValue(QStringLiteral("swiftKeyboardMaximizeMode"), rawValue(mode));
    changed();
}

void SwiftKeyboardShortcutSection::setCloseMode(SwiftCloseMode mode) {
    bindings_.closeMode = mode;
    SwiftKeyboard::setCloseMode(mode);
    changed();
}

std::optional<QRectF> SwiftKeyboardShortcutSection::settingsWindowFrame() {
    const QWidget* window = SwiftSettingWin::shared().window();
    if (!window) return std::nullopt;
    // The client area in screen coordinates: the frame's origin plus the content's offset.
    return QRectF(window->geometry());
}

// Returns null for an index outside the row, including when no options were offered.
ShortcutButtonLabel* SwiftKeyboardShortcutSection::shortcutButton(SwiftKeyboardAction action,
                                                                  int index) const {
    const auto& row = shortcutButtons_[std::size_t(action)];
    return index >= 0 && index < int(row.size()) ? row[std::size_t(index)] : nullptr;
}

ModeButtonLabel* SwiftKeyboardShortcutSection::modeButton(SwiftMaximizeMode mode) const {
    // The mode's number is the position, so buttons must be stored in the enum's order.
    return maximizeModeButtons_[std::size_t(mode)];
}

ModeButtonLabel* SwiftKeyboardShortcutSection::modeButton(SwiftCloseMode mode) const {
    return closeModeButtons_[std::size_t(mode)];
}

QComboBox* SwiftKeyboardShortcutSection::linkPicker(qint64 linkId) const {
    const auto it = linkPickers_.find(linkId);
    return it == linkPickers_.end() ? nullptr : it->second;
}

// Copies the state into the widgets and writes no settings, which makes it suitable after any
// change. Actions whose feature is off keep showing their binding but are made inert.
void SwiftKeyboardShortcutSection::refresh() {
    const bool launcherOff = featureIsOff(SwiftKeyboardAction::launcher);
    for (int tab = 0; tab < 3; ++tab)
        tabButtons_[std::size_t(tab)]->setChecked(tab == selectedTab_);
    // Links belong to the launcher, so their tab is inert while that is off.
    setInert(tabButtons_[linksTab], launcherOff);
    pages_->setCurrentIndex(selectedTab_);

    for (SwiftKeyboardAction action : kSwiftKeyboardActions) {
        const bool inert = featureIsOff(action);
        const auto& row = shortcutButtons_[std::size_t(action)];
        for (int index = 0; index < int(row.size()); ++index) {
            // An empty binding equals no index, so an unbound action has no selected button.
            row[std::size_t(index)]->setSelected(bindings_.of(action) == index);
            setInert(row[std::size_t(index)], inert);
        }
    }
    // A mode has no effect through this section's shortcuts until its action is bound, so the mode
    // buttons are inert until then.
    const bool maximizeOff = !bindings_.of(SwiftKeyboardAction::maximize);
    for (SwiftMaximizeMode mode : kSwiftMaximizeModes) {
        modeButton(mode)->setSelected(bindings_.maxMode == mode);
        setInert(modeButton(mode), maximizeOff);
    }
    const bool closeOff = !bindings_.of(SwiftKeyboardAction::close);
    for (SwiftCloseMode mode : kSwiftCloseModes) {
        modeButton(mode)->setSelected(bindings_.closeMode == mode);
        setInert(modeButton(mode), closeOff);
    }
    for (const auto& [linkId, picker] : linkPickers_) {
        const auto it = linkShortcuts_.find(linkId);
        // Blocks the picker's signals while the index is set from code, so no listener mistakes it
        // for a change by the user.
        const QSignalBlocker quiet(picker);
        // The added 1 skips the first entry: option index 2 selects entry 3, and a link without a
        // shortcut selects entry 0.
        picker->setCurrentIndex(it == linkShortcuts_.end() ? 0 : it->second + 1);
    }
}

} // namespace vl
