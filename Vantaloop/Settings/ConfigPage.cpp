/*
 * Builds the last onboarding page and carries out what the user chose on it. The desktop check
 * flows through refreshPermission() into the permission row, once while building and then on a
 * timer. A chosen icon is stored and applied immediately, while the startup switch is only read
 * when launch() runs. launch() asks the desktop check again, and its steps depend on their order
 * because completing may destroy the page.
 */
#include "Settings/ConfigPage.h"

#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/SettingsStore.h"
#include "Components/CommonButton.h"
#include "Components/KitStyle.h"
#include "Components/SwitchToggle.h"
#include "Components/Symbol.h"
#include "Services/AppPrompts.h"
#include "Services/AppSettings.h"
#include "Services/IconManager.h"
#include "Services/StartupManager.h"
#include "Settings/IconPicker.h"
#include "Settings/SettingRow.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vl {

namespace {
// The base of the page's sizes: the title is 12 above it, at 24, and the check mark 8 above it, at
// 20.
constexpr qreal configFontSize = 12;
const QColor missingColor(255, 149, 0); // orange

// An unset hook counts as a no, so without isTrusted the launch stays refused.
template <typename F> bool ask(const F& hook) {
    return hook && hook();
}
} // namespace

// hooks is kept by reference, so it must outlive the page; a hook filled in later is seen the next
// time it is asked.
ConfigPage::ConfigPage(const OnboardingHooks& hooks, std::function<void()> onComplete, QWidget* parent)
    : QWidget(parent), hooks_(hooks), onComplete_(std::move(onComplete)),
      selectedIcon_(AppSettings::appIcon()) {
    auto* column = new QVBoxLayout(this);
    column->addStretch();
    auto* title = new QLabel(localized("vantaloop.onboarding.config.title"), this);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(kit::systemFont(configFontSize + 12, QFont::DemiBold));
    column->addWidget(title);
    column->addSpacing(40);

    // The permission control: a check mark once the desktop passes, else the help button.
    permissionControl_ = new QWidget(this);
    auto* controls = new QStackedLayout(permissionControl_);
    openHelp_ = new CommonButton(localized("vantaloop.onboarding.permission.open_settings"),
                                 ButtonStyle::primary, ButtonSize::normal, permissionControl_);
    connect(openHelp_, &QAbstractButton::clicked, this, [this] {
        if (hooks_.openHelp) hooks_.openHelp();
    });
    auto* granted = new QLabel(permissionControl_);
    granted->setObjectName("granted");
    granted->setPixmap(symbolPixmap("checkmark.circle.fill", int(configFontSize + 8), QColor(52, 199, 89),
                                    devicePixelRatioF()));
    // The order of adding gives the indexes refreshPermission() switches between: 0 for the help
    // button, 1 for the check mark.
    controls->addWidget(openHelp_);
    controls->addWidget(granted);

    auto* rows = new QVBoxLayout();
    rows->setSpacing(12);
    rows->setContentsMargins(100, 0, 100, 0);
    permissionRow_ = new SettingRow("hand.raised.fill", localized("vantaloop.onboarding.permission.title"),
                                    localized("vantaloop.onboarding.permission.subtitle"), permissionControl_,
                                    SettingRowStyle::onboarding(), this);
    rows->addWidget(permissionRow_);

    startup_ = new SwitchToggle(this);
    startup_->setChecked(true); // finishing without touching it starts the app at login
    auto* startupRow = new SettingRow("power", localized("vantaloop.appsettings.general.launch_at_login"),
                                      localized("vantaloop.appsettings.general.launch_at_login.subtitle"),
                                      startup_, SettingRowStyle::onboarding(), this);
    connect(startup_, &QAbstractButton::toggled, startupRow,
            [startupRow](bool on) { startupRow->setSymbolEnabled(on); });
    rows->addWidget(startupRow);

    picker_ = new IconPicker(48, selectedIcon_, this);
    connect(picker_, &IconPicker::chosen, this, &ConfigPage::selectIcon);
    rows->addWidget(new SettingRow("app.dashed", localized("vantaloop.appsettings.general.icon.title"), {},
                                   picker_, SettingRowStyle::onboarding(), this));
    column->addLayout(rows);
    column->addSpacing(60);

    launch_ = new CommonButton(localized("vantaloop.onboarding.launch"), ButtonStyle::primary,
                               ButtonSize::large, this);
    connect(launch_, &QAbstractButton::clicked, this, &ConfigPage::launch);
    column->addWidget(launch_, 0, Qt::AlignHCenter);
    column->addStretch();

    // Fills the row while the page is being built, so it does not wait for the timer.
    refreshPermission();
    // For as long as the page exists, also while the welcome page is in front of it.
    poll_ = Clock::shared().repeating(1.0, [self = QPointer<ConfigPage>(this)] {
        // The QPointer turns null once the page is destroyed, so a tick that comes late does
        // nothing.
        if (self) self->refreshPermission();
    });
}

bool ConfigPage::isStartupEnabled() const {
    return startup_->isChecked();
}

// Moves the switch only; launch at login itself is not touched until launch().
void ConfigPage::setStartupEnabled(bool on) {
    startup_->setChecked(on);
}

void ConfigPage::refreshPermission() {
    hasPermission_ = ask(hooks_.isTrusted);
    permissionRow_->setSymbolEnabled(hasPermission_, missingColor);
    // On this desktop the row explains what is missing and how to get it.
    const QString missing =
        hasPermission_ || !hooks_.missingCapabilities ? QString() : hooks_.missingCapabilities();
    // The standard subtitle covers two cases: the check passes, or it fails and the hook is unset
    // or returns no text. In the second case the help button still shows.
    permissionRow_->setSubtitle(missing.isEmpty() ? localized("vantaloop.onboarding.permission.subtitle")
                                                  : missing);
    // The cast holds because the constructor gives permissionControl_ a QStackedLayout.
    static_cast<QStackedLayout*>(permissionControl_->layout())->setCurrentIndex(hasPermission_ ? 1 : 0);
}

void ConfigPage::launch() {
    // The live answer: the last poll may be up to a second old.
    if (!ask(hooks_.isTrusted)) {
        // The lambda captures nothing of the page, so the alert does not depend on the page still
        // being there.
        MainQueue::async([] {
            AppPrompts::showOkAlert({QString(), localized("vantaloop.onboarding.permission.not_granted")});
        });
        // Leaving here keeps the first-run flag and the login setting as they were, and the button
        // can be pressed again.
        return;
    }
    SettingsStore::shared().setValue(AppSettings::firstRunKey, false);
    // Started before the window closes: closing it while not started quits the app.
    if (hooks_.start) hooks_.start();
    // Off is passed on as well, so a launch at login enabled earlier is turned off and not merely
    // left alone.
    if (isStartupEnabled())
        StartupManager::shared().enableLaunchAtLogin();
    else
        StartupManager::shared().disableLaunchAtLogin();
    // Copied to the stack because hooks_ is reached through the page, which onComplete_ may
    // destroy.
    const auto openLauncher = hooks_.openLauncher;
    if (onComplete_) onComplete_(); // closes the window; this page may be gone after it
    if (openLauncher) openLauncher();
}

// applyAppIcon() is not handed the icon, so the choice is stored before the call. Calling this
// directly does not move the picker's outline; a click has already moved it before the signal
// arrives.
void ConfigPage::selectIcon(const AppIcon& icon) {
    selectedIcon_ = icon;
    SettingsStore::shared().setValue(AppSettings::iconKey, icon.assetName);
    IconManager::applyAppIcon();
}

} // namespace vl
