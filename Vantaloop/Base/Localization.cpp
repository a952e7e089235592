/*
 * Looks up interface texts in per-language tables that are read from the compiled-in resources and
 * then cached. Each public call takes the one mutex, picks a table through load() and copies its
 * answer out before unlocking. Languages are read one at a time, when first asked for.
 */
#include "Base/Localization.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

namespace vl {

namespace {

struct Tables {
    std::mutex mutex;
    QString language = QStringLiteral("en");
    QHash<QString, QHash<QString, QString>> byLanguage; // loaded on first use
};

Tables& tables() {
    static Tables t;
    return t;
}

// Call with the mutex held and use the result only while it is: a later insert into the cache may
// move the table the reference points to.
const QHash<QString, QString>& load(Tables& t, const QString& language) {
    auto found = t.byLanguage.find(language);
    if (found != t.byLanguage.end()) return *found;
    QHash<QString, QString> merged;
    QDirIterator areas(QStringLiteral(":/Strings"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (areas.hasNext()) {
        QFile file(areas.next() + "/" + language + ".json");
        // An area without a file for this language is skipped; a language with no file at all is
        // cached as an empty table, so its lookups return the key.
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        // When two areas share a key, the one read last wins.
        for (auto it = object.begin(); it != object.end(); ++it)
            merged.insert(it.key(), it.value().toString());
    }
    return *t.byLanguage.insert(language, merged);
}

} // namespace

const QStringList& StringTable::languages() {
    static const QStringList all{"en", "de", "es", "fr", "it", "zh-Hans", "zh-Hant", "ja", "ko"};
    return all;
}

void StringTable::setLaunchLanguage(const QString& code) {
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    t.language = languages().contains(code) ? code : QStringLiteral("en");
}

QString StringTable::language() {
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    return t.language;
}

QString StringTable::lookup(const QString& key) {
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    const auto& table = load(t, t.language);
    auto found = table.find(key);
    return found == table.end() ? key : *found;
}

bool StringTable::contains(const QString& language, const QString& key) {
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    return load(t, language).contains(key);
}

QStringList StringTable::keys(const QString& language) {
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    return load(t, language).keys();
}

QString localized(const QString& key) {
    return StringTable::lookup(key);
}

} // namespace vl
