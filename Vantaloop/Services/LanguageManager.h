#pragma once

#include <QList>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace vl {

class SettingsStore;

// One interface language; two options are the same language when their codes match.
struct LanguageOption {
    QUuid id;
    QString code;
    QString name; // the language's own name for itself

    bool operator==(const LanguageOption& other) const { return code == other.code; }
};

inline size_t qHash(const LanguageOption& option, size_t seed = 0) {
    return qHash(option.code, seed);
}

// Decides the interface language, keeps it under "AppleLanguages" for the next start,
// and picks the right text out of per-language texts from the web.
class LanguageManager final : public QObject {
    Q_OBJECT
public:
    static inline const QString appleLanguagesKey = QStringLiteral("AppleLanguages");
    static inline const QString didChangeNotification = QStringLiteral("AppleLanguagesDidChange");

    // Created on first use from the shared settings store and the system locale.
    static LanguageManager& shared();

    // The decision at construction: a stored list whose first element is a supported code
    // keeps it; otherwise the locale decides and the result is stored. When the store has
    // no list, `systemLanguages` stands in for it (the desktop's preferred languages).
    // A null store means the shared store at the time of each use.
    LanguageManager(SettingsStore* explicitStore, const QLocale& locale, const QStringList& systemLanguages);

    const QList<LanguageOption>& supportedLanguages() const { return supportedLanguages_; }
    QString currentLanguage() const { return currentLanguage_; }
    // Stores, saves, posts "AppleLanguagesDidChange" and offers a relaunch, even for the same code.
    void setCurrentLanguage(const QString& code);
    // "English" when the current code is not supported.
    QString currentLanguageName() const;
    // Asks, from the main queue, whether to relaunch now; returns at once.
    void promptRestart();
    // The current language's text, else English, else any one, else empty.
    QString pickLocalizedText(const QMap<QString, QString>& texts) const;

    // zh-TW and zh-HK give zh-Hant, other zh gives zh-Hans, unsupported gives en.
    static QString detectLanguage(const QString& languageCode, const QString& regionCode);
    static QString detectLanguage(const QLocale& locale);
    static QList<LanguageOption> makeSupportedLanguages();

signals:
    void currentLanguageChanged();
    // Sent before the relaunch prompt so views showing the language name refresh.
    void willChange();

private:
    void save();
    SettingsStore& store() const;

    SettingsStore* store_;
    QList<LanguageOption> supportedLanguages_;
    QString currentLanguage_;
};

} // namespace vl
