/*
 * Writes timestamped lines to standard output and to a log file of limited length. log() builds
 * the line and prints it, then appendToLogFile() reads the whole file, adds the entry, drops the
 * oldest lines and writes it back. File failures are not reported to the caller.
 */
#include "Base/Debug.h"

#include "Base/AppIdentity.h"
#include "Base/Clock.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cstdio>
#include <mutex>
#include <optional>

namespace vl::Debug {

namespace {

// Held over the whole read and rewrite, so two threads cannot lose each other's entries. It is not
// recursive: code run under it must not log.
std::mutex fileMutex;

QString timestamp() {
    return Clock::shared().wallTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

std::optional<QString> readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() gives whatever it got before an error, so the error is checked apart.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    // Stateless makes a character cut off at the end an error. Decoding happens on conversion to
    // QString, so hasError() is asked afterwards.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

bool writeAtomically(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = text.toUtf8();
    // commit() alone misses a write that fails while the buffer is flushed (a full disk) and
    // would replace the log with a short or empty file.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool isNewline(QChar c) {
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Every newline character ends a line, so "\r\n" gives an empty line between the two.
QStringList splitAtNewlines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isNewline(text.at(i))) continue;
        lines << text.mid(start, i - start);
        start = i + 1;
    }
    // The rest is added even when empty, so text ending in a newline yields a last empty line.
    lines << text.mid(start);
    return lines;
}

} // namespace

void log(const QString& message) {
    log({QVariant(message)});
}

void log(std::initializer_list<QVariant> items, const QString& separator, const QString& terminator) {
    QStringList texts;
    for (const QVariant& item : items)
        texts << item.toString();
    const QString line = "[" + timestamp() + "] " + texts.join(separator) + terminator;
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
    appendToLogFile(line);
}

void print(const QString& text) {
    std::fputs((text + "\n").toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString logFilePath() {
    const QString folder = AppIdentity::dataFolder();
    if (folder.isEmpty()) return {};
    QDir().mkpath(folder);
    return folder + "/" + AppIdentity::logFileName();
}

void appendToLogFile(const QString& line) {
    std::lock_guard lock(fileMutex);
    const QString path = logFilePath();
    if (path.isEmpty()) return;
    QString entry = line;
    // A line feed left inside would make the entry count as several lines.
    entry.remove(QLatin1Char('\n'));

    if (!QFile::exists(path)) {
        writeAtomically(path, entry);
        return;
    }
    const std::optional<QString> old = readUtf8(path);
    if (!old) {
        // A log we cannot read would stop logging for good; start it afresh instead.
        writeAtomically(path, entry);
        return;
    }
    QStringList lines = splitAtNewlines(*old);
    lines << entry;
    // With 500 old lines the new one makes 501, and the first is erased.
    if (lines.size() > maxLogLines) lines.erase(lines.begin(), lines.end() - maxLogLines);
    // Joined without a closing line feed, so the next read finds no extra empty line at the end.
    writeAtomically(path, lines.join(QLatin1Char('\n')));
}

} // namespace vl::Debug
