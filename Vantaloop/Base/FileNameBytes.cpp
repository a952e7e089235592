#include "Base/FileNameBytes.h"

#include "Base/Debug.h"
#include "Base/ShownText.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl::filenames {

namespace {

constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

bool isEscape(char16_t unit) {
    return unit >= kFirstEscape && unit <= kLastEscape;
}

// The length of the well-formed UTF-8 sequence at `at` (no overlong forms, no surrogates,
// nothing past U+10FFFF), or 0 when the byte there starts none.
qsizetype sequenceLength(const QByteArray& bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (qsizetype i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

// The index of the next unit at or after `from` that holds a kept byte, or -1. A surrogate
// pair is a character, even when its low half lies in the kept bytes' range.
qsizetype nextKeptByte(const QString& name, qsizetype from) {
    for (qsizetype i = from; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            ++i;
        else if (isEscape(unit))
            return i;
    }
    return -1;
}

} // namespace

QString fromBytes(const QByteArray& bytes) {
    QString name;
    qsizetype start = 0; // the start of the UTF-8 run not decoded yet
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (const qsizetype length = sequenceLength(bytes, at); length > 0) {
            at += length;
            continue;
        }
        name.append(QString::fromUtf8(bytes.constData() + start, at - start));
        name.append(QChar(char16_t(0xDC00 + static_cast<unsigned char>(bytes[at]))));
        start = ++at;
    }
    if (start == 0) return QString::fromUtf8(bytes);
    name.append(QString::fromUtf8(bytes.constData() + start, bytes.size() - start));
    return name;
}

QByteArray toBytes(const QString& name) {
    qsizetype kept = nextKeptByte(name, 0);
    if (kept < 0) return name.toUtf8();
    QByteArray bytes;
    qsizetype start = 0; // the start of the text not written yet
    for (; kept >= 0; kept = nextKeptByte(name, start)) {
        bytes.append(QStringView(name).mid(start, kept - start).toUtf8());
        bytes.append(char(name[kept].unicode() - 0xDC00));
        start = kept + 1;
    }
    bytes.append(QStringView(name).mid(start).toUtf8());
    return bytes;
}

bool keepsRawBytes(const QString& name) {
    return nextKeptByte(name, 0) >= 0;
}

QString shown(const QString& name) {
    QString text = name;
    for (qsizetype kept = nextKeptByte(text, 0); kept >= 0; kept = nextKeptByte(text, kept + 1))
        text[kept] = QChar::ReplacementCharacter;
    text.replace(QChar(0), QChar(0x2400));
    return withVisibleBidiControls(std::move(text));
}

bool holdsNul(const QString& path) {
    return path.contains(QChar(0));
}

bool refusedForNul(const QString& path, const QString& what) {
    if (!holdsNul(path)) return false;
    Debug::log(QStringLiteral("Refused %1: its path holds a NUL byte, which would make it another file (%2)")
                   .arg(what, shown(path)));
    return true;
}

std::optional<QString> fromFileUrl(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const QString path = fromBytes(bytes);
    // A name that is UTF-8 reads as Qt reads it (a host, if any, included).
    return keepsRawBytes(path) ? path : url.toLocalFile();
}

QByteArray fileUrl(const QString& absolutePath) {
    if (!keepsRawBytes(absolutePath)) return QUrl::fromLocalFile(absolutePath).toEncoded();
    // The characters QUrl leaves as they are in a path; every other byte is percent-encoded.
    return QByteArrayLiteral("file://") + toBytes(absolutePath).toPercentEncoding("/!$&'()*+,;=:@");
}

Status status(const QString& path) {
    struct stat info {};
    if (path.isEmpty() || holdsNul(path) || ::stat(toBytes(path).constData(), &info) != 0) return {};
    const qint64 ms = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return {true, S_ISDIR(info.st_mode), S_ISREG(info.st_mode), QDateTime::fromMSecsSinceEpoch(ms)};
}

QString onDisk(const QString& read) {
    if (!read.startsWith(QLatin1Char('/')) || !read.contains(QChar::ReplacementCharacter)) return read;
    QString path;
    for (const QString& name : read.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString found = name;
        if (name.contains(QChar::ReplacementCharacter)) {
            int matches = 0;
            if (DIR* folder = ::opendir(toBytes(path.isEmpty() ? QStringLiteral("/") : path).constData())) {
                while (const dirent* entry = ::readdir(folder)) {
                    const QByteArray bytes(entry->d_name);
                    const QString kept = fromBytes(bytes);
                    // As this file's helpers show it, or as Qt decodes it (one U+FFFD for a cut sequence).
                    if (shown(kept) != name && QFile::decodeName(bytes) != name) continue;
                    found = kept;
                    ++matches;
                }
                ::closedir(folder);
            }
            if (matches != 1) found = name;
        }
        path += QLatin1Char('/') + found;
    }
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QString parentOf(const QString& absolutePath) {
    const qsizetype slash = absolutePath.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0) return QStringLiteral("/");
    return absolutePath.left(slash);
}

std::unique_ptr<QFile> openForReading(const QString& path) {
    if (holdsNul(path)) return nullptr;
    // Not blocking: opening a FIFO would wait for a writer before the check below could refuse it.
    const int fd = ::open(toBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

} // namespace vl::filenames
