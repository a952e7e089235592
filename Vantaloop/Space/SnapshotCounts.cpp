#include "Space/SnapshotCounts.h"

#include "Base/Localization.h"

#include <QSet>

namespace vl {

bool takesSingular(const QString& language, qint64 count) {
    // Chinese, Japanese and Korean have one form; French counts 0 and 1 as one.
    if (language.startsWith("zh") || language == "ja" || language == "ko") return false;
    if (language == "fr") return count == 0 || count == 1;
    return count == 1;
}

namespace {
// "1 screen", "2 screens": the word in the form the interface language takes for the count.
QString counted(qint64 count, const QString& key) {
    const QString word =
        localized(takesSingular(StringTable::language(), count) ? key + QStringLiteral(".one") : key);
    return QString::number(count) + " " + word;
}
} // namespace

QString unusableSnapshotText(const SpaceTable& snapshot) {
    return localized(isNewerFormat(snapshot) ? "space.settings.newer" : "space.settings.damaged");
}

SnapshotCountTexts snapshotCountTexts(const SpaceTable& snapshot) {
    const QString screens = localized("space.button.screens");
    const QString apps = localized("space.button.apps");
    if (snapshot.version <= 1) return {"? " + screens, "? " + apps};
    QSet<QString> distinct;
    for (const WindowSnapshot& window : snapshot.windows)
        distinct.insert(window.bundleIdentifier);
    return {counted(snapshot.screens.size(), "space.button.screens"),
            counted(distinct.size(), "space.button.apps")};
}

} // namespace vl
