#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QFile;

// File names are bytes; most are UTF-8, but any byte but '/' and NUL may appear in one. Qt's
// own file-name decoding turns bytes that are not UTF-8 into U+FFFD, after which the name
// reaches another file or none. Here such a byte 0xXY is held in a QString as the lone low
// surrogate U+DCXY, which no UTF-8 text decodes to, so every name goes through a QString and
// back to the very bytes it came from. A name that is UTF-8 reads exactly as Qt reads it.
// Qt's file classes cannot take such a string: reach the file through the helpers below.
namespace vl::filenames {

QString fromBytes(const QByteArray& bytes);
QByteArray toBytes(const QString& name);
// Whether the name holds bytes that are not UTF-8 (and so cannot go to Qt's file classes).
bool keepsRawBytes(const QString& name);
// The name for people to read: each byte that is not UTF-8 shows as U+FFFD, a NUL as U+2400,
// a bidirectional control as U+FFFD (withVisibleBidiControls).
QString shown(const QString& name);

// Whether the path holds a NUL. The system reads a path only up to its first NUL, so such a
// path names another file than it shows ("/etc/passwd\0.png" is /etc/passwd): never used.
bool holdsNul(const QString& path);
// True, after logging one line that `what` ("a dropped file") was refused, when the path holds
// a NUL; false otherwise.
bool refusedForNul(const QString& path, const QString& what);

// The local path of a file: URL, its percent-encoded bytes kept; none for other URLs.
std::optional<QString> fromFileUrl(const QUrl& url);
// The encoded file: URL of an absolute path (as QUrl::fromLocalFile(path).toEncoded() for a
// name that is UTF-8).
QByteArray fileUrl(const QString& absolutePath);

// What stat() says about a path, following links; nothing exists at a path holding a NUL.
struct Status {
    bool exists = false;
    bool isDir = false;
    bool isRegular = false; // a plain file: no folder, FIFO, socket or device
    std::optional<QDateTime> modified;
};
Status status(const QString& path);

// The absolute path a reader that decodes names lossily (as Qt's file dialog) shows as `read`,
// each name there with U+FFFD replaced by the one name in its folder that reads so; a name that
// none or more than one reads as is left as it stands.
QString onDisk(const QString& read);

// The folder holding an absolute path ("/" for a name in the root).
QString parentOf(const QString& absolutePath);

// The file opened for reading; null when it cannot be opened, is no regular file or its path
// holds a NUL (a FIFO
// would hold the reader until some program writes to it, a device may never end).
std::unique_ptr<QFile> openForReading(const QString& path);

} // namespace vl::filenames
