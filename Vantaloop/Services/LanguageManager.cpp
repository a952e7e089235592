/*
 * Settles one language code at construction, from the stored list, the preferred languages passed
 * in or the locale, and answers name and text lookups from it. A change goes through
 * setCurrentLanguage(), which updates the field, signals, stores the code and queues a restart
 * prompt. The string table gets its language once, in shared(), so a later change is not passed on
 * to it here.
 */
#include "Services/LanguageManager.h"

#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Services/AppPrompts.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace vl {

QList<LanguageOption> LanguageManager::makeSupportedLanguages() {
    const std::pair<const char*, const char*> table[] = {
        {"en", "English"},       {"de", "Deutsch"},  {"es", "Español"},
        {"fr", "Français"},      {"it", "Italiano"}, {"zh-Hans", "简体中文"},
        {"zh-Hant", "繁體中文"}, {"ja", "日本語"},   {"ko", "한국어"},
    };
    QList<LanguageOption> options;
    for (const auto& [code, name] : table)
        options.append({QUuid::createUuid(), QString::fromUtf8(code), QString::fromUtf8(name)});
    return options;
}

LanguageManager& LanguageManager::shared() {
    // The manager is created once and never deleted. The first call may come from a worker thread,
    // so the object is moved to the application's thread, where its queued work and signals
    // belong.
    static LanguageManager* manager = [] {
        auto* created = new LanguageManager(nullptr, QLocale::system(), QLocale::system().uiLanguages());
        if (auto* app = QCoreApplication::instance(); app && created->thread() != app->thread())
            created->moveToThread(app->thread());
        // The language the texts show in is the one decided at launch.
        StringTable::setLaunchLanguage(created->currentLanguage());
        return created;
    }();
    return *manager;
}

LanguageManager::LanguageManager(SettingsStore* explicitStore, const QLocale& locale,
                                 const QStringList& systemLanguages)
    : store_(explicitStore), supportedLanguages_(makeSupportedLanguages()) {
    // A stored key wins even when its list is empty; then the locale decides and systemLanguages
    // is not looked at.
    const std::optional<QStringList> stored = this->store().contains(appleLanguagesKey)
                                                  ? this->store().stringListValue(appleLanguagesKey)
                                                  : systemLanguages;
    if (stored && !stored->isEmpty()) {
        // Only the first entry counts and it must match a code exactly: "de" is kept, while
        // "en-US" matches nothing and leaves the choice to the locale. A match returns without
        // saving, so a language taken from systemLanguages is not stored.
        const QString first = stored->front();
        for (const LanguageOption& option : supportedLanguages_) {
            if (option.code == first) {
                currentLanguage_ = first;
                return;
            }
        }
    }
    currentLanguage_ = detectLanguage(locale);
    save();
}

// An empty language code counts as English. The region matters only for Chinese: "zh" with "TW"
// gives "zh-Hant", and "zh" with "CN" or no region gives "zh-Hans".
QString LanguageManager::detectLanguage(const QString& languageCode, const QString& regionCode) {
    const QString language = languageCode.isEmpty() ? QStringLiteral("en") : languageCode;
    if (language == QLatin1String("zh"))
        return (regionCode == QLatin1String("TW") || regionCode == QLatin1String("HK"))
                   ? QStringLiteral("zh-Hant")
                   : QStringLiteral("zh-Hans");
    return StringTable::languages().contains(language) ? language : QStringLiteral("en");
}

QString LanguageManager::detectLanguage(const QLocale& locale) {
    const QString language =
        locale.language() == QLocale::C ? QString() : QLocale::languageToCode(locale.language());
    const QString region = locale.territory() == QLocale::AnyTerritory
                               ? QString()
                               : QLocale::territoryToCode(locale.territory());
    return detectLanguage(language, region);
}

SettingsStore& LanguageManager::store() const {
    return store_ ? *store_ : SettingsStore::shared();
}

void LanguageManager::save() {
    store().setValue(appleLanguagesKey, QStringList{currentLanguage_});
    NotificationCenter::shared().post(didChangeNotification);
}

void LanguageManager::setCurrentLanguage(const QString& code) {
    // The field changes before the signal and the notification, so listeners that ask for the
    // current language get the new code.
    currentLanguage_ = code;
    emit currentLanguageChanged();
    save();
    promptRestart();
}

QString LanguageManager::currentLanguageName() const {
    for (const LanguageOption& option : supportedLanguages_)
        if (option.code == currentLanguage_) return option.name;
    return QStringLiteral("English");
}

void LanguageManager::promptRestart() {
    MainQueue::async(this, [this] {
        emit willChange();
        CancelAlertRequest request;
        request.message = localized("vantaloop.appsettings.general.language.changed.message");
        request.confirmTitle = localized("vantaloop.appsettings.general.language.changed.restart");
        request.cancelTitle = localized("vantaloop.appsettings.general.language.changed.later");
        request.restartOnConfirm = true;
        AppPrompts::showCancelAlert(request);
    });
}

// A text found for the current language is returned even when it is empty. The last resort is the
// lowest key, as QMap sorts: with "fr" and "de" only, a Japanese user gets the "de" text.
QString LanguageManager::pickLocalizedText(const QMap<QString, QString>& texts) const {
    if (auto found = texts.find(currentLanguage_); found != texts.end()) return *found;
    if (auto english = texts.find(QStringLiteral("en")); english != texts.end()) return *english;
    return texts.isEmpty() ? QString() : texts.first();
}

} // namespace vl
