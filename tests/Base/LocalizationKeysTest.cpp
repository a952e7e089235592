// Every key the code looks up must exist in every language's table, and every language must
// carry the same keys, across all areas of the app.
#include "Base/Localization.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

using namespace vl;

namespace {

// The path is joined at compile time, so the macro must be a string literal. The tests read the
// source tree itself, which has to be present when they run.
QString sourceRoot() {
    return QStringLiteral(VL_TEST_SOURCE_ROOT "/Vantaloop");
}

// key -> where it is used ("App/Foo.cpp:12"). Only whole literal keys count: a literal followed
// by "+ something" is a prefix of keys built at run time.
QMap<QString, QStringList> keysUsedByCode() {
    // The first group takes a key wrapped in QStringLiteral or QLatin1String, the second a bare or
    // u-prefixed literal. The closing parenthesis must follow directly, which leaves out keys
    // built with "+" and calls with further arguments. White space may include line breaks, so a
    // wrapped call is found too.
    static const QRegularExpression call(
        R"re(\blocalized\s*\(\s*(?:(?:QStringLiteral|QLatin1String)\s*\(\s*"((?:[^"\\]|\\.)+)"\s*\)|u?"((?:[^"\\]|\\.)+)")\s*\))re");
    QMap<QString, QStringList> used;
    QDirIterator it(sourceRoot(), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = call.globalMatch(text);
        while (matches.hasNext()) {
            const auto match = matches.next();
            const int line = int(text.left(match.capturedStart()).count('\n')) + 1;
            // Just one of the two groups takes part in a match, and it cannot be empty, so an
            // empty first group means the key is in the second.
            const QString key = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
            used[key] << QDir(sourceRoot()).relativeFilePath(path) + ":" + QString::number(line);
        }
    }
    return used;
}

// Guards the next test: with no sources found, the map of used keys would be empty and that test
// would pass without checking anything.
TEST(LocalizationKeys, SourcesAreFound) {
    ASSERT_TRUE(QDir(sourceRoot()).exists("Base")) << sourceRoot().toStdString();
    EXPECT_FALSE(keysUsedByCode().isEmpty());
}

TEST(LocalizationKeys, EveryKeyUsedByTheCodeExistsInEveryLanguage) {
    QStringList report;
    const auto used = keysUsedByCode();
    for (auto it = used.begin(); it != used.end(); ++it) {
        QStringList missingIn;
        for (const QString& language : StringTable::languages())
            if (!StringTable::contains(language, it.key())) missingIn << language;
        if (!missingIn.isEmpty())
            report << QString("%1 (used at %2) missing in: %3")
                          .arg(it.key(), it.value().join(", "), missingIn.join(" "));
    }
    EXPECT_TRUE(report.isEmpty()) << report.size() << " key(s) missing:\n" << report.join('\n').toStdString();
}

TEST(LocalizationKeys, EveryLanguageCarriesTheSameKeys) {
    QSet<QString> all;
    for (const QString& language : StringTable::languages()) {
        const QStringList keys = StringTable::keys(language);
        // The union over all languages is the yardstick, so no single language serves as
        // reference: a key present in only one table is reported for each of the others.
        all.unite(QSet<QString>(keys.begin(), keys.end()));
    }
    QStringList report;
    for (const QString& language : StringTable::languages()) {
        const QStringList keys = StringTable::keys(language);
        QStringList missing = (all - QSet<QString>(keys.begin(), keys.end())).values();
        // QSet has no defined order; sorting keeps the report the same from run to run.
        missing.sort();
        if (!missing.isEmpty()) report << language + " lacks: " + missing.join(", ");
    }
    EXPECT_TRUE(report.isEmpty()) << report.join('\n').toStdString();
}

TEST(LocalizationKeys, MissingKeyShowsTheKey) {
    EXPECT_EQ(localized("vantaloop.test.no.such.key"), "vantaloop.test.no.such.key");
}

} // namespace
