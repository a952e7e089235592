/*
 * Turns version texts into lists of numbers and compares them piece by piece, and reads a system's
 * name and version out of os-release text. The release check joins the two: the record's version
 * goes in as the system side, and the minimum passes unless it is newer. The functions keep no
 * state between calls beyond their compiled patterns.
 */
#include "Updater/VersionRules.h"

#include <QList>
#include <QRegularExpression>

namespace vl::update {

namespace {

// A dropped piece leaves no gap, so later ones move left: "1.x.3" gives 1, 3 and compares like
// "1.3". A number too large for qint64 is dropped the same way.
QList<qint64> versionNumbers(const QString& text) {
    QList<qint64> numbers;
    for (const QString& piece : text.split('.', Qt::SkipEmptyParts)) {
        static const QRegularExpression signedNumber(
            QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
        if (!signedNumber.match(piece).hasMatch()) continue;
        bool ok = false;
        const qint64 value = piece.toLongLong(&ok);
        if (ok) numbers.append(value);
    }
    return numbers;
}

} // namespace

bool isStrictVersion(const QString& text) {
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+){0,3}")));
    if (!form.match(text).hasMatch()) return false;
    // Every piece must also fit the comparison's number range.
    for (const QString& piece : text.split('.')) {
        bool ok = false;
        piece.toLongLong(&ok);
        if (!ok) return false;
    }
    return true;
}

bool isNewerVersion(const QString& candidate, const QString& reference) {
    const QList<qint64> a = versionNumbers(candidate);
    const QList<qint64> b = versionNumbers(reference);
    const qsizetype count = std::max(a.size(), b.size());
    // The first difference decides: "2.10" beats "2.9" because 10 > 9 at index 1. A negative piece
    // ranks below a missing one, so "1.-1" is older than "1".
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 x = a.value(i, 0);
        const qint64 y = b.value(i, 0);
        if (x != y) return x > y;
    }
    return false;
}

QString systemVersionFromOsRelease(const QByteArray& osRelease) {
    for (const QByteArray& rawLine : osRelease.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith("VERSION_ID=")) continue;
        QByteArray value = line.mid(11).trimmed();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // With no end anchor, the rest is ignored: "22.04.3" yields 22 and 04, returned as "22.4".
        // The comparison also reads "04" as 4, so a minimum of "22.04" still matches.
        static const QRegularExpression numeric(QStringLiteral("^([0-9]+)(?:\\.([0-9]+))?"));
        const auto match = numeric.match(QString::fromLatin1(value));
        if (!match.hasMatch()) return {};
        const QString minor = match.captured(2).isEmpty() ? QStringLiteral("0") : match.captured(2);
        return QString::number(match.captured(1).toLongLong()) + '.' + QString::number(minor.toLongLong());
    }
    return {};
}

bool isSystemVersionSupported(const QString& minimum, const QString& systemVersion) {
    return !isNewerVersion(minimum, systemVersion);
}

SystemRelease systemReleaseFromOsRelease(const QByteArray& osRelease) {
    SystemRelease system;
    system.version = systemVersionFromOsRelease(osRelease);
    for (const QByteArray& rawLine : osRelease.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        // Matching at the line's start keeps VERSION_ID= out. If ID repeats, the last one wins,
        // whereas the first VERSION_ID decides.
        if (!line.startsWith("ID=")) continue;
        QByteArray value = line.mid(3).trimmed();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        system.id = QString::fromUtf8(value);
    }
    return system;
}

bool releaseRunsOn(const QString& releaseSystemId, const QString& minimum, const SystemRelease& system) {
    // An empty version must be caught here: compared, it would count as 0 and fail a minimum of
    // "12".
    if (releaseSystemId.isEmpty() || releaseSystemId != system.id || system.version.isEmpty()) return true;
    return isSystemVersionSupported(minimum, system.version);
}

} // namespace vl::update
