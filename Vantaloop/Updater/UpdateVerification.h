#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vl::update {

// The release key built into this executable (raw 32 bytes); empty when the build has none.
QByteArray builtInPublicKey();

// True only for a valid Ed25519 signature of message by the raw 32-byte public key.
bool verifyEd25519(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);

// SHA-256 of a file read in pieces; empty when it cannot be read.
QByteArray sha256OfFile(const QString& path);

// Checks a downloaded archive against the manifest's size and digest. Returns the
// localization key of the failure, or nothing when the file matches.
std::optional<QString> verifyArchive(const QString& path, qint64 expectedSize,
                                     const QByteArray& expectedSha256);

} // namespace vl::update
