/*
 * Builds the settings page for mouse and keyboard gestures: a tab control above one pane, which
 * buildTab() makes afresh for the chosen tab. The pane's switch writes the setting, posts the
 * tab's notification and covers or uncovers the sections. In the other direction, a mouse
 * configuration notification makes reloadState() read the stored values back into whichever
 * sections exist. The section pointers belong to the current pane alone, so they are cleared
 * before a new one is built and tested before use.
 */
#include "Gestures/SwiftSettingView.h"

#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/SettingsStore.h"
#include "Components/Backgrounds.h"
#include "Components/DisabledOverlay.h"
#include "Components/KitStyle.h"
#include "Components/SegmentedControl.h"
#include "Components/SwitchToggle.h"
#include "Gestures/SwiftKeyboard.h"
#include "Gestures/SwiftKeyboardDetectionSection.h"
#include "Gestures/SwiftKeyboardShortcutSection.h"
#include "Gestures/SwiftMouse.h"
#include "Gestures/SwiftMouseExcludeSection.h"
#include "Gestures/SwiftMouseGeneralSection.h"
#include "Gestures/SwiftMouseGestureSection.h"
#include "Gestures/SwiftMouseMonitor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vl {

namespace {
const QString mouseTab = QStringLiteral("mouse");
const QString keyboardTab = QStringLiteral("keyboard");

// The page's colours: blue, green, orange, purple, indigo, red.
const QColor kBlue(0, 122, 255);
const QColor kGreen(52, 199, 89);
const QColor kOrange(255, 149, 0);
const QColor kPurple(175, 82, 222);
const QColor kIndigo(88, 86, 214);
const QColor kRed(255, 59, 48);

struct TabInfo {
    const char* titleKey;
    const char* noteKey;
    const char* enableKey;
    const char* notification;
};

// Any id other than the keyboard's gets the mouse entry; buildTab() turns unknown ids away before
// it asks.
TabInfo infoOf(const QString& tab) {
    if (tab == keyboardTab)
        return {"swift.keyboard.title", "swift.keyboard.settings.note", "swiftKeyboard",
                "SwiftKeyboardConfigChanged"};
    return {"swift.mouse.title", "swift.mouse.settings.note", "swiftMouse", "SwiftMouseConfigChanged"};
}
} // namespace

SwiftSettingView::SwiftSettingView(const QString& tab, std::optional<QString> subTab, QWidget* parent)
    : QWidget(parent), subTab_(std::move(subTab)) {
    setFixedWidth(kWidth);
    background_ =
        new BlurredBackground(VisualMaterial::underWindowBackground, BlendingMode::behindWindow, 1.0, this);
    // Keeps the background behind the controls. It is not part of the layout, so resizeEvent() has
    // to size it.
    background_->lower();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(10);
    tabs_ = new SegmentedControl(
        {{mouseTab, localized(QStringLiteral("swift.mouse.title"))},
         {keyboardTab, localized(QStringLiteral("swift.keyboard.title"))}},
        tab == keyboardTab ? keyboardTab : mouseTab, kFontSize,
        [this](const QString& id) { return buildTab(id); }, this);
    layout->addWidget(tabs_);
    // One observer for the page's whole life; it goes when the window closes with the page.
    mouseConfigObservation_ = NotificationCenter::shared().observe(
        QStringLiteral("SwiftMouseConfigChanged"), [this](const QVariantMap&) { reloadState(); });
}

QString SwiftSettingView::selectedTab() const {
    return tabs_->selectedTab();
}

void SwiftSettingView::showTab(const QString& tab, std::optional<QString> subTab) {
    // Stored before the tab is switched, because building the keyboard sections reads it.
    subTab_ = std::move(subTab);
    if (tabs_->selectedTab() == tab) {
        // With the mouse tab already open, the control goes to the keyboard and then back to the
        // mouse, which makes two changes instead of none.
        tabs_->setSelectedTab(tab == keyboardTab ? mouseTab : keyboardTab); // forces a fresh pane
    }
    tabs_->setSelectedTab(tab == keyboardTab ? keyboardTab : mouseTab);
}

QWidget* SwiftSettingView::buildTab(const QString& tab) {
    // The pane of the other tab goes (later): its sections are no longer this page's.
    mouseGestures_.clear();
    mouseGeneral_.clear();
    buttonNotice_.clear();
    // The notice's timer goes with its label; a new one starts when the mouse sections are built
    // again.
    buttonNoticeTimer_ = {};
    mouseExclude_.clear();
    keyboardShortcuts_.clear();
    keyboardDetection_.clear();
    if (tab != mouseTab && tab != keyboardTab) return new QWidget();
    const TabInfo info = infoOf(tab);
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* header = new QHBoxLayout();
    header->setSpacing(5);
    auto* title = new QLabel(localized(QString::fromLatin1(info.titleKey)) + QLatin1Char(' ') +
                                 localized(QString::fromLatin1(info.noteKey)),
                             page);
    title->setFont(kit::systemFont(kFontSize + 1, QFont::Medium));
    header->addWidget(title);
    header->addStretch(1);
    const QString enableKey = QString::fromLatin1(info.enableKey);
    // A switch that was never stored counts as off.
    const bool enabled = SettingsStore::shared().boolOr(enableKey, false);
    enable_ = new SwitchToggle(enabled, page);
    header->addWidget(enable_);
    layout->addLayout(header);

    sections_ = tab == mouseTab ? buildMouseSections(page) : buildKeyboardSections(page);
    layout->addWidget(sections_);
    overlay_ = new DisabledOverlay(8, sections_);
    // The value is stored before the notification goes out, because those who hear it read the
    // setting. This page's own observer then finds the switch already in agreement and leaves it
    // alone.
    connect(enable_, &QAbstractButton::toggled, this,
            [this, enableKey, notification = QString::fromLatin1(info.notification)](bool on) {
                SettingsStore::shared().setValue(enableKey, on);
                NotificationCenter::shared().post(notification);
                applyEnabled(on);
            });
    // Sets the initial look directly, without storing or announcing anything.
    applyEnabled(enabled);
    return page;
}

QWidget* SwiftSettingView::buildMouseSections(QWidget* parent) {
    auto* sections = new QWidget(parent);
    auto* stack = new QVBoxLayout(sections);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    buttonNotice_ =
        new QLabel(localized(QStringLiteral("swift.mouse.settings.button_unavailable")), sections);
    // By default a label guesses whether its text is rich text; this shows the translation exactly
    // as written.
    buttonNotice_->setTextFormat(Qt::PlainText);
    buttonNotice_->setWordWrap(true);
    buttonNotice_->setFont(kit::systemFont(kFontSize));
    QPalette palette = buttonNotice_->palette();
    palette.setColor(QPalette::WindowText, kRed);
    buttonNotice_->setPalette(palette);
    stack->addWidget(buttonNotice_);
    // Sets the notice right away instead of leaving it until the timer's first tick.
    updateButtonNotice();
    // Whether the monitor is paused depends on another program's hold on the right button, so the
    // page keeps asking instead of relying on configuration changes alone.
    buttonNoticeTimer_ = Clock::shared().repeating(buttonNoticeInterval, [this] { updateButtonNotice(); });
    mouseGestures_ =
        new SwiftMouseGestureSection(kFontSize, kOrange, kPurple, SwiftMouseBindings::load(), sections);
    mouseGeneral_ = new SwiftMouseGeneralSection(kBlue, kFontSize, SwiftMouse::gestureDistance(),
                                                 SwiftMouse::pathOpacity(), sections);
    mouseExclude_ = new SwiftMouseExcludeSection(kRed, kFontSize, sections);
    stack->addWidget(mouseGestures_);
    stack->addWidget(mouseGeneral_);
    stack->addWidget(mouseExclude_);
    return sections;
}

QWidget* SwiftSettingView::buildKeyboardSections(QWidget* parent) {
    auto* sections = new QWidget(parent);
    auto* stack = new QVBoxLayout(sections);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    // The same options shape the section and select the bindings to load; reloadState() has to use
    // them too, or the two would not fit together.
    const auto opts = SwiftKeyboardShortcutSection::defaultOptions();
    keyboardShortcuts_ =
        new SwiftKeyboardShortcutSection({kGreen, kOrange, kPurple, kBlue}, kFontSize, opts,
                                         SwiftKeyboardBindings::load(opts), subTab_, sections);
    keyboardDetection_ =
        new SwiftKeyboardDetectionSection(kIndigo, kFontSize, SwiftKeyboard::detection(), sections);
    stack->addWidget(keyboardShortcuts_);
    stack->addWidget(keyboardDetection_);
    return sections;
}

void SwiftSettingView::reloadState() {
    // Only one tab's sections exist at a time, so each pointer is tested on its own.
    if (mouseGestures_) mouseGestures_->setBindings(SwiftMouseBindings::load());
    if (mouseGeneral_) mouseGeneral_->setValues(SwiftMouse::gestureDistance(), SwiftMouse::pathOpacity());
    if (keyboardShortcuts_) {
        keyboardShortcuts_->setBindings(
            SwiftKeyboardBindings::load(SwiftKeyboardShortcutSection::defaultOptions()));
    }
    if (keyboardDetection_) keyboardDetection_->setDetection(SwiftKeyboard::detection());
    // The feature starts or stops on the same notification, maybe after this page heard it.
    MainQueue::async(this, [this] { updateButtonNotice(); });
    // The setting that belongs to the selected tab, since enable_ is that pane's switch.
    const bool on = SettingsStore::shared().boolOr(
        tabs_->selectedTab() == keyboardTab ? QStringLiteral("swiftKeyboard") : QStringLiteral("swiftMouse"),
        false);
    if (enable_ && enable_->isChecked() != on) {
        // Without the blocker, setChecked() would run the toggled handler, which stores the value
        // and posts the notification again. As the handler is silenced, applyEnabled() has to be
        // called by hand.
        const QSignalBlocker quiet(enable_);
        enable_->setChecked(on);
        applyEnabled(on);
    }
}

void SwiftSettingView::updateButtonNotice() {
    if (!buttonNotice_) return;
    const bool paused = SwiftMouseMonitor::shared().isPaused();
    // isHidden() tells the label's own state even while the page is not on screen, where
    // isVisible() would be false regardless. Equal values mean a mismatch: paused but hidden, or
    // not paused but shown. Otherwise nothing is touched, and the timer causes no needless layout
    // work.
    if (buttonNotice_->isHidden() == paused) buttonNotice_->setVisible(paused);
}

void SwiftSettingView::applyEnabled(bool on) {
    if (!sections_ || !overlay_) return;
    // Disabling also shuts out the keyboard, which a cover drawn on top would not do by itself.
    sections_->setEnabled(on);
    overlay_->setVisible(!on);
    // Raised each time, so that it lies above sibling widgets added after it was made.
    if (!on) overlay_->raise();
}

bool SwiftSettingView::sectionsCovered() const {
    // Also true while the page itself is not showing, because isHidden() looks only at the
    // overlay's own state.
    return overlay_ && sections_ && !overlay_->isHidden() && !sections_->isEnabled();
}

void SwiftSettingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
}

} // namespace vl
