/*
 * Writes and reads the texts that launcher drags carry, and tells drags made in this run from
 * those of other programs. makeMimeData stores a text beside the run's token, and ownPayload gives
 * it back only when that token matches; the parse functions then take it apart. Dropped files take
 * a separate path through localPaths, which sorts them by whether they hold a NUL.
 */
#include "Launcher/Panels/LauncherDragPayload.h"

#include "Base/FileNameBytes.h"

#include <QMimeData>
#include <QUrl>
#include <QUuid>

namespace vl::dragpayload {

namespace {

// The prefixes are tested at the start of the text only, so "SUBPANEL:7" is not taken for a panel
// although it contains "PANEL:".
const QString kApp = QStringLiteral("APP:");
const QString kPanel = QStringLiteral("PANEL:");
const QString kSubPanel = QStringLiteral("SUBPANEL:");

// "PANEL:12" splits into two parts and gives 12, "PANEL:" gives 0, and "PANEL:1:2" has three parts
// and is no payload.
std::optional<qint64> parseIdPayload(const QString& text, const QString& prefix) {
    if (!text.startsWith(prefix)) return std::nullopt;
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2) return std::nullopt;
    return parseId(parts[1]).value_or(0);
}

// Made on first use and then unchanged until the process ends. Writer and reader both have to get
// it here, or our own drags would no longer match.
const QByteArray& originToken() {
    static const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return token;
}

} // namespace

QString appDragPayload(qint64 panelId, const QString& path) {
    return kApp + QString::number(panelId) + QLatin1Char(':') + path;
}

QString panelDragPayload(qint64 panelId) {
    return kPanel + QString::number(panelId);
}

QString subPanelDragPayload(qint64 subPanelId) {
    return kSubPanel + QString::number(subPanelId);
}

std::optional<qint64> parseId(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    int start = (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) ? 1 : 0;
    if (start == text.size()) return std::nullopt;
    // Checked before the conversion, so spaces and digits of other scripts are refused whatever
    // toLongLong would accept.
    for (int i = start; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    // Digits alone can still be out of range: 9223372036854775808 passes the loop and fails here.
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<AppPayload> parseAppPayload(const QString& text) {
    if (!text.startsWith(kApp)) return std::nullopt;
    // The search starts behind the prefix. In "APP:5:a:b" it finds index 5, so the id is "5" and
    // the path is "a:b".
    const qsizetype second = text.indexOf(QLatin1Char(':'), kApp.size());
    if (second < 0) return std::nullopt;
    AppPayload payload;
    payload.sourcePanelId = parseId(text.mid(kApp.size(), second - kApp.size())).value_or(0);
    payload.path = text.mid(second + 1);
    return payload;
}

std::optional<qint64> parsePanelPayload(const QString& text) {
    return parseIdPayload(text, kPanel);
}

std::optional<qint64> parseSubPanelPayload(const QString& text) {
    return parseIdPayload(text, kSubPanel);
}

// The object has no parent: the caller must pass it on or delete it.
QMimeData* makeMimeData(const QString& text) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kMimeType), filenames::toBytes(text));
    data->setData(QString::fromLatin1(kOriginMimeType), originToken());
    return data;
}

std::optional<QString> ownPayload(const QMimeData* data) {
    if (!data) return std::nullopt;
    const QString type = QString::fromLatin1(kMimeType);
    // A drag without the origin format yields empty bytes, which never equal the token.
    if (!data->hasFormat(type) || data->data(QString::fromLatin1(kOriginMimeType)) != originToken())
        return std::nullopt;
    return filenames::fromBytes(data->data(type));
}

bool isOwnSource(const QObject* source) {
    return source && source->isWidgetType();
}

std::optional<QString> ownPayload(const QMimeData* data, const QObject* source) {
    if (!isOwnSource(source)) return std::nullopt;
    return ownPayload(data);
}

// Goes by the source alone; a matching token does not change the answer.
bool isForgedPayload(const QMimeData* data, const QObject* source) {
    return data && data->hasFormat(QString::fromLatin1(kMimeType)) && !isOwnSource(source);
}

namespace {

QStringList localPaths(const QMimeData* data, bool withNul) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        // Only file: URLs; an http address whose path happens to exist here is not a file.
        if (!url.isLocalFile()) continue;
        const auto path = filenames::fromFileUrl(url);
        // The flag picks one of two disjoint lists. A path that is empty or cannot be converted is
        // in neither.
        if (path && !path->isEmpty() && filenames::holdsNul(*path) == withNul) paths.append(*path);
    }
    return paths;
}

} // namespace

QStringList offeredLocalPaths(const QMimeData* data) {
    return localPaths(data, false);
}

QStringList refusedLocalPaths(const QMimeData* data) {
    return localPaths(data, true);
}

bool isAcceptable(const QMimeData* data) {
    return ownPayload(data).has_value() || !offeredLocalPaths(data).isEmpty();
}

} // namespace vl::dragpayload
