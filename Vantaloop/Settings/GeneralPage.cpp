/*
 * Builds the general settings as one card of rows in a scroll area and connects each control to
 * the service or stored value behind it. The controls are first set from the current state, and
 * user changes then go out through the small methods below. Language and theme also flow back: the
 * page listens for changes to them and rewrites the text of the menu buttons. The two switches
 * take their state only while the page is built.
 */
#include "Settings/GeneralPage.h"

#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Components/KitStyle.h"
#include "Components/SwitchToggle.h"
#include "Services/AppSettings.h"
#include "Services/IconManager.h"
#include "Services/LanguageManager.h"
#include "Services/StartupManager.h"
#include "Settings/IconPicker.h"
#include "Settings/SettingRow.h"

#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vl {

namespace {
// Makes a flat button that drops down an empty menu for the caller to fill. The menu is made a
// child of the button because setMenu() does not take ownership. The identity becomes the object
// name, by which the button can be found.
QPushButton* menuButton(const QString& identity, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(identity);
    button->setFont(kit::systemFont(12));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    button->setMenu(new QMenu(button));
    return button;
}
} // namespace

GeneralPage::GeneralPage(QWidget* parent) : QWidget(parent), theme_(AppSettings::appTheme()) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Lets the content follow the size of the viewport; otherwise it would keep its own size and
    // the card would not widen with the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(30, 30, 30, 30);
    auto* card = new AppSettingsCard(content);
    column->addWidget(card);
    column->addStretch();
    // Qt wants the content's layout in place before this call; rows can still join the card
    // afterwards, as they do below.
    scroll->setWidget(content);

    auto& languages = LanguageManager::shared();
    languageMenu_ = menuButton("language-menu", card);
    languageMenu_->setText(languages.currentLanguageName());
    for (const LanguageOption& option : languages.supportedLanguages()) {
        // A copy for the action to keep: option refers to a list entry only during the loop, while
        // the action fires later.
        const QString code = option.code;
        languageMenu_->menu()->addAction(option.name, this, [this, code] { selectLanguage(code); });
    }
    // The button's text changes through this signal, as selectLanguage() does not write it.
    // Passing this as the context ends the connection with the page, so the shared manager does
    // not call into a destroyed one.
    connect(&languages, &LanguageManager::currentLanguageChanged, this,
            [this] { languageMenu_->setText(LanguageManager::shared().currentLanguageName()); });
    card->addRow(new SettingRow("globe", localized("vantaloop.appsettings.general.language"),
                                localized("vantaloop.appsettings.general.language.subtitle"), languageMenu_));

    themeMenu_ = menuButton("theme-menu", card);
    for (AppTheme theme : {AppTheme::system, AppTheme::light, AppTheme::dark})
        themeMenu_->menu()->addAction(title(theme), this, [this, theme] { selectTheme(theme); });
    themeMenu_->setText(title(theme_));
    card->addRow(new SettingRow("moon.stars", localized("vantaloop.appsettings.general.theme"),
                                localized("vantaloop.appsettings.general.theme.subtitle"), themeMenu_));

    launchAtLogin_ = new SwitchToggle(card);
    launchAtLogin_->setChecked(StartupManager::shared().isLaunchAtLoginEnabled());
    // Connected after setChecked(), so that showing the current state does not set it again.
    connect(launchAtLogin_, &QAbstractButton::toggled, this, &GeneralPage::setLaunchAtLogin);
    card->addRow(new SettingRow("person.circle", localized("vantaloop.appsettings.general.launch_at_login"),
                                localized("vantaloop.appsettings.general.launch_at_login.subtitle"),
                                launchAtLogin_));

    // A build without an update site never checks: the row says so instead of offering a switch
    // that would do nothing.
    const bool hasSite = AppSettings::hasUpdateSite();
    autoCheckUpdate_ = new SwitchToggle(card);
    // Without an update site a stored preference of true still shows as off, and the stored value
    // stays as it is.
    autoCheckUpdate_->setChecked(hasSite && AppSettings::appAutoCheckUpdate());
    autoCheckUpdate_->setEnabled(hasSite);
    connect(autoCheckUpdate_, &QAbstractButton::toggled, this, &GeneralPage::setAutoCheckUpdate);
    autoCheckUpdateRow_ =
        new SettingRow("arrow.clockwise", localized("vantaloop.appsettings.general.auto_check_update"),
                       localized(hasSite ? "vantaloop.appsettings.general.auto_check_update.subtitle"
                                         : "vantaloop.appsettings.general.auto_check_update.no_site"),
                       autoCheckUpdate_);
    card->addRow(autoCheckUpdateRow_);

    picker_ = new IconPicker(36, AppSettings::appIcon(), card);
    connect(picker_, &IconPicker::chosen, this, [](const AppIcon& icon) {
        // The picker has already moved its outline. The name is stored first because
        // applyAppIcon() is not told which icon was chosen.
        SettingsStore::shared().setValue(AppSettings::iconKey, icon.assetName);
        IconManager::applyAppIcon();
    });
    card->addRow(
        new SettingRow("app.dashed", localized("vantaloop.appsettings.general.icon.title"), {}, picker_));

    // Picks up theme changes made outside this page too. The callback holds a bare this, so the
    // observation is kept in a member that is destroyed with the page.
    themeObservation_ = NotificationCenter::shared().observe("AppThemeChanged",
                                                             [this](const QVariantMap&) { reloadTheme(); });
}

void GeneralPage::selectLanguage(const QString& code) {
    // Also the language already chosen: it is stored again and the restart is offered.
    LanguageManager::shared().setCurrentLanguage(code);
}

// The notification leads back to reloadTheme(), which reads the stored theme and sets the same
// text again. It ends there, since reloadTheme() stores nothing.
void GeneralPage::selectTheme(AppTheme theme) {
    theme_ = theme;
    themeMenu_->setText(title(theme_));
    AppSettings::setAppTheme(theme); // stores it and posts "AppThemeChanged"
}

// Runs on the switch's toggled signal, so also when code flips the switch. A direct call does not
// move the switch.
void GeneralPage::setLaunchAtLogin(bool on) {
    if (on)
        StartupManager::shared().enableLaunchAtLogin();
    else
        StartupManager::shared().disableLaunchAtLogin();
}

// Only stores the preference; no check is started from here.
void GeneralPage::setAutoCheckUpdate(bool on) {
    SettingsStore::shared().setValue(AppSettings::autoCheckUpdateKey, on);
}

// Must not go through selectTheme(), which would store the theme and post the notification again.
void GeneralPage::reloadTheme() {
    theme_ = AppSettings::appTheme();
    themeMenu_->setText(title(theme_));
}

} // namespace vl
