#pragma once

#include <QString>
#include <QStringList>

namespace vl {

// Text for a localization key in the current interface language; a missing key shows the key.
// The language manager decides that language at launch; until then it is English.
QString localized(const QString& key);

// The string tables compiled in as ":/Strings/<Area>/<language>.json", one flat JSON object
// of key -> text per file; the areas of one language are merged.
class StringTable {
public:
    // The nine interface languages, as table file names.
    static const QStringList& languages();
    // The language decided at launch.
    static void setLaunchLanguage(const QString& code);
    static QString language();
    static QString lookup(const QString& key);
    static bool contains(const QString& language, const QString& key);
    // Every key of one language (tests check that all languages carry the same keys).
    static QStringList keys(const QString& language);
};

} // namespace vl
