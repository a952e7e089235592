#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace vl::update {

// One release as the signed manifest describes it.
struct UpdateManifest {
    QString version;              // strict dotted numbers
    QString url;                  // https address of the .tar.xz archive
    QString date;                 // shown unchanged
    QString minOSVersion;         // lowest system major.minor
    QString osID;                 // the distribution minOSVersion belongs to (os-release ID); may be empty
    QByteArray sha256;            // 32 raw bytes of the archive's digest
    qint64 size = 0;              // archive size in bytes, > 0
    QMap<QString, QString> notes; // language code -> text; empty when absent or malformed
    QJsonObject document;         // the whole manifest as read
    QByteArray signedBytes;       // the manifest bytes as fetched and their signature,
    QByteArray signature;         // checked again before an archive is unpacked
};

// The fixed text of a manifest whose keys are missing, of the wrong type or malformed.
inline const QString invalidStructureText = QStringLiteral("Invalid JSON structure");

struct ManifestParse {
    enum class Failure { none, notJson, invalidStructure };
    std::optional<UpdateManifest> manifest;
    Failure failure = Failure::none;
    QString description; // the JSON parser's message for notJson
};

// Reads and checks a manifest: the four texts, a strict version, an https url, a 64-digit
// hex sha256 and a positive whole size are required; other keys are ignored.
ManifestParse parseManifest(const QByteArray& bytes);

} // namespace vl::update
