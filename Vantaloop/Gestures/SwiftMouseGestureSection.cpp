/*
 * Edits which gesture triggers which action or launcher link. A choice in a picker goes to
 * selectGesture() or setLinkGesture(), which take the gesture from its former holder, update
 * bindings_ or linkGestures_, write the change and end in changed(). All widgets are painted from
 * those two members by refresh(), so a method that alters them has to reach refresh() afterwards.
 * Links arrive separately: loadLinks() runs at each showing, has the list sorted on a pool thread
 * and gets it back on the main queue, where the rows are rebuilt.
 */
#include "Gestures/SwiftMouseGestureSection.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Components/KitStyle.h"
#include "Components/ModeButtonLabel.h"
#include "Components/SettingsCard.h"
#include "Components/Symbol.h"
#include "Gestures/GestureSectionParts.h"
#include "Gestures/SwiftKeyboardShortcutSection.h"
#include "Gestures/SwiftModeTitles.h"
#include "Gestures/SwiftMouse.h"
#include "Store/DatabaseManager.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

namespace vl {

namespace {
using GestureParts::featureIsOff;
using GestureParts::setInert;

const QString mouseConfigChangedName = QStringLiteral("SwiftMouseConfigChanged");

bool mouseActionHasTooltip(SwiftKeyboardAction action) {
    return action == SwiftKeyboardAction::minimize || action == SwiftKeyboardAction::maximize ||
           action == SwiftKeyboardAction::close;
}

bool contains(const std::vector<SwiftMouseGesture>& list, SwiftMouseGesture gesture) {
    return std::find(list.begin(), list.end(), gesture) != list.end();
}
} // namespace

SwiftMouseBindings SwiftMouseBindings::load() {
    SwiftMouseBindings bindings;
    for (SwiftKeyboardAction action : kSwiftKeyboardActions)
        bindings.of(action) = SwiftMouse::gesture(action);
    bindings.maxMode = SwiftMouse::maximizeMode();
    bindings.closeMode = SwiftMouse::closeMode();
    return bindings;
}

// A straight direction reserves the two gestures that start with it: with up on the switcher these
// are upLeft and upRight. A two-part gesture or none on the switcher reserves nothing. The mode is
// read on each call, so a change of it takes effect at the next refresh().
std::vector<SwiftMouseGesture> SwiftMouseGestureSection::reservedGestures(SwiftMouseGesture switcherGesture) {
    if (SwiftMouse::switcherSelectMode()) return {};
    switch (switcherGesture) {
    case SwiftMouseGesture::up:
        return {SwiftMouseGesture::upLeft, SwiftMouseGesture::upRight};
    case SwiftMouseGesture::down:
        return {SwiftMouseGesture::downLeft, SwiftMouseGesture::downRight};
    case SwiftMouseGesture::left:
        return {SwiftMouseGesture::leftUp, SwiftMouseGesture::leftDown};
    case SwiftMouseGesture::right:
        return {SwiftMouseGesture::rightUp, SwiftMouseGesture::rightDown};
    default:
        return {};
    }
}

SwiftMouseGestureSection::SwiftMouseGestureSection(qreal fz, QColor colorMaximize, QColor colorClose,
                                                   SwiftMouseBindings bindings, QWidget* parent)
    : QWidget(parent), fz_(fz), colorMaximize_(std::move(colorMaximize)), colorClose_(std::move(colorClose)),
      bindings_(bindings) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(buildTabColumn(), 0, Qt::AlignTop);
    pages_ = new QStackedWidget();
    // Pages are added in the order of the Tab values, because refresh() passes the tab number to
    // setCurrentIndex(). The two action lists together must name every action in
    // kSwiftKeyboardActions: buildActionTab() fills pickers_, and refresh() uses the picker of
    // each action.
    pages_->addWidget(buildActionTab({SwiftKeyboardAction::minimize, SwiftKeyboardAction::restore,
                                      SwiftKeyboardAction::maximize, SwiftKeyboardAction::close}));
    pages_->addWidget(
        buildActionTab({SwiftKeyboardAction::launcher, SwiftKeyboardAction::space, SwiftKeyboardAction::focus,
                        SwiftKeyboardAction::slide, SwiftKeyboardAction::switcher}));
    pages_->addWidget(buildLinksTab());
    layout->addWidget(settingsCard(pages_, 10), 1, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Has to come last, since it writes to the tab buttons, pages, pickers and mode buttons built
    // above.
    refresh();
}

QWidget* SwiftMouseGestureSection::buildTabColumn() {
    return GestureParts::makeTabColumn(fz_, tabButtons_, this, [this](int tab) { setSelectedTab(tab); });
}

QComboBox* SwiftMouseGestureSection::makePicker(bool offersReserved) {
    auto* picker = new QComboBox();
    picker->setIconSize(QSize(int(fz_ + 4), int(fz_ + 4)));
    // Kept on the widget so that refresh() can refill the picker by the same rule later.
    picker->setProperty("offersReserved", offersReserved);
    return picker;
}

void SwiftMouseGestureSection::fillPicker(QComboBox* picker, SwiftMouseGesture current, bool offersReserved) {
    const auto reserved = offersReserved ? std::vector<SwiftMouseGesture>{}
                                         : reservedGestures(bindings_.of(SwiftKeyboardAction::switcher));
    picker->clear();
    const QColor color = kit::primary(this);
    const qreal ratio = devicePixelRatioF();
    // The gesture travels as item data because an item's index is not its enum value once gestures
    // are left out. With up on the switcher, upLeft (5) and upRight (6) are skipped, so index 5
    // holds downLeft, whose value is 7.
    for (SwiftMouseGesture gesture : kSwiftMouseGestures) {
        if (contains(reserved, gesture)) continue;
        picker->addItem(QIcon(symbolPixmap(gestureSymbolName(gesture), int(fz_ + 4), color, ratio)),
                        QString(), QVariant(int(gesture)));
    }
    // A holder whose gesture is left out shows no symbol; its stored gesture stays.
    picker->setCurrentIndex(picker->findData(QVariant(int(current))));
}

QWidget* SwiftMouseGestureSection::buildActionTab(const std::vector<SwiftKeyboardAction>& actions) {
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (SwiftKeyboardAction action : actions) {
        auto* row = new QHBoxLayout();
        row->setSpacing(5);
        auto* label = new QLabel(localized(kSwiftKeyboardActionInfo[std::size_t(action)].titleKey));
        label->setFont(kit::systemFont(fz_));
        row->addWidget(label);
        if (mouseActionHasTooltip(action)) row->addWidget(GestureParts::makeHelpMark(fz_));
        row->addStretch(1);
        const bool isSwitcher = action == SwiftKeyboardAction::switcher;
        auto* picker = makePicker(isSwitcher);
        // activated reports choices made by the user, not the setCurrentIndex() call in
        // fillPicker(); refreshing_ also holds the slot back while a refill is running.
        connect(picker, qOverload<int>(&QComboBox::activated), this, [this, picker, action](int index) {
            if (!refreshing_) selectGesture(SwiftMouseGesture(picker->itemData(index).toInt()), action);
        });
        pickers_[std::size_t(action)] = picker;
        row->addWidget(picker);
        layout->addLayout(row);

        if (action == SwiftKeyboardAction::maximize)
            layout->addLayout(GestureParts::makeModeRow<SwiftMaximizeMode>(
                kSwiftMaximizeModes, colorMaximize_, fz_, this,
                [this](SwiftMaximizeMode mode) { setMaximizeMode(mode); }, maximizeModeButtons_));
        if (action == SwiftKeyboardAction::close)
            layout->addLayout(GestureParts::makeModeRow<SwiftCloseMode>(
                kSwiftCloseModes, colorClose_, fz_, this, [this](SwiftCloseMode mode) { setCloseMode(mode); },
                closeModeButtons_));
    }
    layout->addStretch(1);
    return page;
}

QWidget* SwiftMouseGestureSection::buildLinksTab() {
    return GestureParts::makeLinksArea(linkRows_);
}

void SwiftMouseGestureSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    selectedTab_ = windowTab; // each showing starts afresh
    loadLinks();
}

// Works in two steps. The link gestures are read and shown at once on the rows that already exist;
// the rows themselves follow when the sorted list comes back. A link whose stored text is no known
// gesture gets no entry and so reads as none.
void SwiftMouseGestureSection::loadLinks() {
    std::map<qint64, SwiftMouseGesture> loaded;
    const auto rows = gesture::mouseLinks();
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        if (const auto value = swiftMouseGestureFromRaw(it.value())) loaded[it.key()] = *value;
    linkGestures_ = std::move(loaded);
    refresh();
    QPointer<SwiftMouseGestureSection> self(this);
    // gesture::links() is called here on the calling thread, as the capture is initialised; only
    // the sorting runs in the pool. The guarded pointer is merely carried along and is tested back
    // on the main queue, since the section may be gone by then and widgets belong to the main
    // thread.
    QThreadPool::globalInstance()->start([self, links = gesture::links()]() mutable {
        auto sorted = SwiftKeyboardShortcutSection::loadLinks(std::move(links));
        MainQueue::async([self, sorted = std::move(sorted)]() mutable {
            if (self) self->setSortedLinks(std::move(sorted));
        });
    });
}

// rebuildLinkRows() creates the link pickers empty, so refresh() must follow to fill them.
// linksLoaded comes last, when the rows are complete.
void SwiftMouseGestureSection::setSortedLinks(std::vector<GestureLink> links) {
    sortedLinks_ = std::move(links);
    rebuildLinkRows();
    refresh();
    emit linksLoaded();
}

void SwiftMouseGestureSection::rebuildLinkRows() {
    // The layout's last item is kept, and the new rows are inserted in front of it from index 0
    // on.
    while (linkRows_->count() > 1) {
        QLayoutItem* item = linkRows_->takeAt(0);
        // Deleting a layout item does not delete its widget, so the row is released separately;
        // deleteLater() lets an event the row is still handling finish first.
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // These pointers go to children of the rows just given up. They must be dropped before the
    // next refresh(), which walks this map.
    linkPickers_.clear();
    const qreal ratio = devicePixelRatioF();
    int at = 0;
    for (const GestureLink& link : sortedLinks_) {
        auto* row = new QWidget();
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(5);
        auto* icon = new QLabel(row);
        icon->setFixedSize(18, 18);
        // Icons are made in device pixels and then marked with the ratio: at ratio 2 an image is
        // scaled to fit 36 by 36 pixels and drawn within 18 by 18 points.
        QPixmap pixmap = link.icon.isNull()
                             ? GestureParts::fallbackIcon(this, link.linkType).pixmap(QSize(14, 14), ratio)
                             : QPixmap::fromImage(link.icon).scaled(
                                   QSize(18, 18) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(ratio);
        icon->setPixmap(pixmap);
        icon->setAlignment(Qt::AlignCenter);
        auto* name = new QLabel(link.title.value_or(link.name), row);
        name->setTextFormat(Qt::PlainText); // outside text
        name->setFont(kit::systemFont(fz_));
        auto* picker = makePicker(false);
        picker->setFixedWidth(60);
        // The slot captures the id by value, since sortedLinks_ can be replaced while the row
        // still exists.
        const qint64 id = link.id;
        connect(picker, qOverload<int>(&QComboBox::activated), this, [this, picker, id](int index) {
            if (!refreshing_) setLinkGesture(id, SwiftMouseGesture(picker->itemData(index).toInt()));
        });
        line->addWidget(icon);
        line->addWidget(name, 1);
        line->addWidget(picker);
        linkPickers_[id] = picker;
        linkRows_->insertWidget(at++, row);
    }
}

QComboBox* SwiftMouseGestureSection::linkPicker(qint64 linkId) const {
    const auto it = linkPickers_.find(linkId);
    return it == linkPickers_.end() ? nullptr : it->second;
}

// The buttons stand in the order of kSwiftMaximizeModes, which refresh() relies on too, so a
// mode's position there is its button's index. The mode must be one of that array.
ModeButtonLabel* SwiftMouseGestureSection::modeButton(SwiftMaximizeMode mode) const {
    const auto it = std::find(kSwiftMaximizeModes.begin(), kSwiftMaximizeModes.end(), mode);
    return maximizeModeButtons_[std::size_t(it - kSwiftMaximizeModes.begin())];
}

ModeButtonLabel* SwiftMouseGestureSection::modeButton(SwiftCloseMode mode) const {
    const auto it = std::find(kSwiftCloseModes.begin(), kSwiftCloseModes.end(), mode);
    return closeModeButtons_[std::size_t(it - kSwiftCloseModes.begin())];
}

// For values that come from outside: nothing is stored or announced, so a receiver of
// bindingsChanged can call this without starting a loop.
void SwiftMouseGestureSection::setBindings(const SwiftMouseBindings& bindings) {
    bindings_ = bindings;
    refresh();
}

void SwiftMouseGestureSection::setSelectedTab(int tab) {
    selectedTab_ = tab;
    refresh();
}

SwiftMouseGesture SwiftMouseGestureSection::linkGesture(qint64 linkId) const {
    const auto it = linkGestures_.find(linkId);
    return it == linkGestures_.end() ? SwiftMouseGesture::none : it->second;
}

// Stops at the first match, as a gesture has at most one holder. Unlike releaseGesture() does for
// an action, it writes the loss to the store itself, so the caller has nothing to save for the
// link.
bool SwiftMouseGestureSection::releaseFromLinks(SwiftMouseGesture gesture, std::optional<qint64> except) {
    for (auto& [id, held] : linkGestures_) {
        if (held != gesture || (except && id == *except)) continue;
        held = SwiftMouseGesture::none;
        // A name before :: is looked up only among namespaces, types and templates, so the
        // parameter gesture does not hide the namespace of the same name.
        gesture::store().deleteSwiftMouseLink(id);
        return true;
    }
    return false;
}

// Clears the holder in bindings_ only; the caller has to run saveGestures() afterwards. Links are
// searched only when no other action held the gesture, because there is a single holder to find.
// Callers must not pass none, which many actions may share.
void SwiftMouseGestureSection::releaseGesture(SwiftMouseGesture gesture,
                                              std::optional<SwiftKeyboardAction> except) {
    for (SwiftKeyboardAction action : kSwiftKeyboardActions) {
        if (action == except || bindings_.of(action) != gesture) continue;
        bindings_.of(action) = SwiftMouseGesture::none;
        return;
    }
    releaseFromLinks(gesture, std::nullopt);
}

void SwiftMouseGestureSection::selectGesture(SwiftMouseGesture gesture, SwiftKeyboardAction action) {
    // Nothing to store or announce; the refresh only brings the pickers back in line with the
    // bindings.
    if (bindings_.of(action) == gesture) {
        refresh();
        return;
    }
    // The new holder is entered first and then passed as the exception, so that the release passes
    // it over. If minimize takes up from close, close becomes none and the single save below
    // stores both changes.
    bindings_.of(action) = gesture;
    if (gesture != SwiftMouseGesture::none) releaseGesture(gesture, action);
    saveGestures();
    changed();
}

void SwiftMouseGestureSection::setLinkGesture(qint64 linkId, SwiftMouseGesture gesture) {
    if (linkGesture(linkId) == gesture) {
        refresh();
        return;
    }
    // None is not exclusive, so nothing is released for it. Otherwise the former holder loses the
    // gesture first: if link 3 holds up and link 7 takes it, link 3 becomes none and its stored
    // row is deleted before up is stored for link 7. The action settings are saved only if an
    // action was the loser.
    if (gesture != SwiftMouseGesture::none) {
        for (SwiftKeyboardAction action : kSwiftKeyboardActions) {
            if (bindings_.of(action) != gesture) continue;
            bindings_.of(action) = SwiftMouseGesture::none;
            saveGestures();
            break;
        }
        releaseFromLinks(gesture, linkId);
    }
    linkGestures_[linkId] = gesture;
    // The writes are queued before the notification, so the reload it causes sees them.
    if (gesture != SwiftMouseGesture::none)
        gesture::store().setSwiftMouseLink(linkId, rawValue(gesture));
    else
        gesture::store().deleteSwiftMouseLink(linkId);
    changed();
}

void SwiftMouseGestureSection::setMaximizeMode(SwiftMaximizeMode mode) {
    bindings_.maxMode = mode;
    SwiftMouse::setMaximizeMode(mode);
    changed();
}

void SwiftMouseGestureSection::setCloseMode(SwiftCloseMode mode) {
    bindings_.closeMode = mode;
    SwiftMouse::setCloseMode(mode);
    changed();
}

// Writes all actions rather than the one picked, since a choice can also have cleared the gesture
// of another action.
void SwiftMouseGestureSection::saveGestures() {
    auto& settings = SettingsStore::shared();
    for (SwiftKeyboardAction action : kSwiftKeyboardActions)
        settings.setValue(SwiftMouse::settingsKey(action), rawValue(bindings_.of(action)));
}

// Callers must have stored their change already, because listeners may read the settings as soon
// as the notification is posted. The widgets are updated first, so receivers of the signal find
// them agreeing with the bindings.
void SwiftMouseGestureSection::changed() {
    refresh();
    emit bindingsChanged(bindings_);
    NotificationCenter::shared().post(mouseConfigChangedName);
}

// Repaints everything from the members and stores nothing. Every picker is refilled, not just the
// changed one, because a new switcher gesture alters which items the others offer and a release
// can clear another holder.
void SwiftMouseGestureSection::refresh() {
    refreshing_ = true;
    const bool launcherOff = featureIsOff(SwiftKeyboardAction::launcher);
    // A number other than the two named tabs shows the links page, while selectedTab_ keeps the
    // number it was given: after setSelectedTab(7) the links button is checked.
    int shown = selectedTab_ == windowTab || selectedTab_ == featuresTab ? selectedTab_ : int(linksTab);
    for (int tab = 0; tab < 3; ++tab)
        tabButtons_[std::size_t(tab)]->setChecked(tab == shown);
    setInert(tabButtons_[linksTab], launcherOff);
    pages_->setCurrentIndex(shown);
    for (SwiftKeyboardAction action : kSwiftKeyboardActions) {
        QComboBox* picker = pickers_[std::size_t(action)];
        fillPicker(picker, bindings_.of(action), picker->property("offersReserved").toBool());
        setInert(picker, featureIsOff(action));
    }
    for (std::size_t i = 0; i < kSwiftMaximizeModes.size(); ++i) {
        maximizeModeButtons_[i]->setSelected(bindings_.maxMode == kSwiftMaximizeModes[i]);
        // A mode has no effect to choose while its action has no gesture, so the buttons are made
        // inert; the selected mode stays marked and returns to use once a gesture is bound.
        setInert(maximizeModeButtons_[i],
                 bindings_.of(SwiftKeyboardAction::maximize) == SwiftMouseGesture::none);
    }
    for (std::size_t i = 0; i < kSwiftCloseModes.size(); ++i) {
        closeModeButtons_[i]->setSelected(bindings_.closeMode == kSwiftCloseModes[i]);
        setInert(closeModeButtons_[i], bindings_.of(SwiftKeyboardAction::close) == SwiftMouseGesture::none);
    }
    for (const auto& [id, picker] : linkPickers_)
        fillPicker(picker, linkGesture(id), false);
    refreshing_ = false;
}

} // namespace vl
