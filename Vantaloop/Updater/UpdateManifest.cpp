/*
 * Turns the fetched manifest bytes into an UpdateManifest, or into a failure that says whether the
 * bytes were not JSON or the content was unacceptable. Checks run in sequence and the first one
 * that fails ends the parse, so a caller gets either a complete manifest or none. The signature is
 * not looked at here, and signedBytes and signature stay empty.
 */
#include "Updater/UpdateManifest.h"

#include "Updater/VersionRules.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace vl::update {

namespace {

ManifestParse invalid() {
    ManifestParse result;
    result.failure = ManifestParse::Failure::invalidStructure;
    return result;
}

bool isHttpsAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

std::optional<qint64> wholePositive(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    // 1e3 gives 1000; 0, -5 and 1.5 give nothing.
    const double d = value.toDouble();
    // Beyond 2^53 a JSON number no longer names one whole byte count.
    if (!(d >= 1) || d > 9007199254740992.0 || std::floor(d) != d) return std::nullopt;
    return static_cast<qint64>(d);
}

QMap<QString, QString> readNotes(const QJsonValue& value) {
    QMap<QString, QString> notes;
    if (!value.isObject()) return notes;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One bad entry drops all notes: {"en": "Fixes", "de": 5} gives an empty map, and the
        // release stays usable.
        if (!it.value().isString()) return {};
        notes.insert(it.key(), it.value().toString());
    }
    return notes;
}

} // namespace

ManifestParse parseManifest(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        ManifestParse result;
        result.failure = ManifestParse::Failure::notJson;
        result.description = error.errorString();
        return result;
    }
    if (!document.isObject()) return invalid();
    const QJsonObject object = document.object();
    for (const char* key : {"version", "url", "date", "minOSVersion", "sha256"})
        if (!object.value(QLatin1String(key)).isString()) return invalid();

    UpdateManifest manifest;
    manifest.version = object.value("version").toString();
    manifest.url = object.value("url").toString();
    manifest.date = object.value("date").toString();
    manifest.minOSVersion = object.value("minOSVersion").toString();
    const QJsonValue osID = object.value("osID");
    // A missing osID is fine and reads as empty, but an explicit null is refused.
    if (!osID.isUndefined() && !osID.isString()) return invalid();
    manifest.osID = osID.toString();
    if (!isStrictVersion(manifest.version) || !isHttpsAddress(manifest.url)) return invalid();

    static const QRegularExpression hex64(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{64}")));
    const QString digest = object.value("sha256").toString();
    // This must come before fromHex, which skips characters that are not hex digits and would
    // quietly give a digest shorter than 32 bytes.
    if (!hex64.match(digest).hasMatch()) return invalid();
    manifest.sha256 = QByteArray::fromHex(digest.toLatin1());

    const auto size = wholePositive(object.value("size"));
    if (!size) return invalid();
    manifest.size = *size;
    manifest.notes = readNotes(object.value("notes"));
    manifest.document = object;

    ManifestParse result;
    result.manifest = std::move(manifest);
    return result;
}

} // namespace vl::update
