#pragma once

#include <QByteArray>
#include <QString>

namespace vl::update {

// A version text of one to four dotted decimal numbers, nothing else ("1", "2.10.3").
// Manifest versions must have this form; they also become folder names.
bool isStrictVersion(const QString& text);

// True when candidate is strictly newer than reference. Pieces are compared as numbers,
// missing pieces count 0 ("2" equals "2.0"); empty pieces and pieces that are not whole
// signed numbers are dropped.
bool isNewerVersion(const QString& candidate, const QString& reference);

// The system's "major.minor" from the text of /etc/os-release (VERSION_ID); empty when
// the record holds no numeric VERSION_ID. "12" reads as "12.0".
QString systemVersionFromOsRelease(const QByteArray& osRelease);

// Whether a system of the given version meets a minimum version text. An unknown system
// version (empty) only meets a minimum that has no positive piece.
bool isSystemVersionSupported(const QString& minimum, const QString& systemVersion);

// The running distribution as /etc/os-release names it: ID and VERSION_ID in major.minor form.
struct SystemRelease {
    QString id;      // "debian", "ubuntu"; empty when unnamed
    QString version; // empty when the record has no numeric VERSION_ID (a rolling release)
};
SystemRelease systemReleaseFromOsRelease(const QByteArray& osRelease);

// Whether a release runs here. Its minimum version belongs to the distribution it names, so
// it is compared only on that distribution, and a system without a version is never too old.
bool releaseRunsOn(const QString& releaseSystemId, const QString& minimum, const SystemRelease& system);

} // namespace vl::update
