/*
 * Opens one SQLite file, checks it and settles for the best connection it can get. The constructor
 * drives this: open() classes an attempt as ok, damaged or failed. A damaged file is moved by
 * keepAside() and open() runs once more on the freed path, while a failed one that already held
 * data is tried through openReadOnly(). The outcome stays in db_, problem_, createdFile_ and
 * keptAsidePath_, and a null db_ means there is no connection. Each reopening needs close() first,
 * because opening overwrites db_.
 */
#include "Store/DatabaseFile.h"

#include "Store/Sqlite.h"
#include "Store/StoreLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

namespace vl {

namespace {

// Extended result codes carry the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xFF
// is 11, SQLITE_CORRUPT. Locks, I/O errors and refused permissions do not count as damage.
bool isDamage(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

const char* journalPragma(JournalMode mode) {
    return mode == JournalMode::wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE";
}

const char* syncPragma(SyncMode mode) {
    switch (mode) {
    case SyncMode::off:
        return "PRAGMA synchronous=OFF";
    case SyncMode::full:
        return "PRAGMA synchronous=FULL";
    case SyncMode::normal:
        break;
    }
    return "PRAGMA synchronous=NORMAL";
}

// Moves the file and its journal companions to one free "<path>.damaged-<time>" name.
QString keepAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    // The rename refuses an existing target, so a free name is sought first: the plain stamp, then
    // "-2", "-3" and so on.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target)) return {};
    // The companions must follow the file, or SQLite could take the old log or journal for that of
    // the new database made under the same path.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion)) QFile::rename(companion, target + QLatin1String(suffix));
    }
    return target;
}

// Whether a write could start: a file or log index that can only be read refuses the lock (a
// busy lock held by another connection is no refusal).
bool takesWrites(sqlite3* db) {
    if (sqlite3_db_readonly(db, "main") == 1) return false;
    // Takes the write lock without changing a row. Extended refusals count too: 264 & 0xFF is 8,
    // SQLITE_READONLY.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return (sqlite3_extended_errcode(db) & 0xFF) != SQLITE_READONLY;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return true;
}

} // namespace

DatabaseFile::DatabaseFile(const QString& path, DatabaseOptions options) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QFileInfo existing(path);
    // Must be looked up before open(), which creates a missing file.
    createdFile_ = !existing.exists() || existing.size() == 0;

    Attempt attempt = open(path, options);
    if (attempt == Attempt::damaged) {
        close();
        keptAsidePath_ = keepAside(path);
        if (keptAsidePath_.isEmpty()) {
            StoreLog::failure(
                "Database file is damaged and could not be moved aside; running without stored data");
            problem_ = OpenProblem::unavailable;
            return;
        }
        StoreLog::failure("Database file was damaged; kept it aside and created a new one");
        problem_ = OpenProblem::damagedKeptAside;
        createdFile_ = true;
        // Tried only once more. If this fails too, the branch below keeps damagedKeptAside, so the
        // user can still be told about the old file.
        attempt = open(path, options);
    }
    if (attempt == Attempt::ok && !takesWrites(db_)) {
        problem_ = OpenProblem::readOnly;
        StoreLog::failure("Database file can only be read; changes will not be saved");
        return;
    }
    if (attempt != Attempt::ok) {
        close();
        // Not damaged, yet not writable: a read-only or full folder. What it holds is still shown.
        if (attempt == Attempt::failed && problem_ == OpenProblem::none && !createdFile_ &&
            openReadOnly(path)) {
            problem_ = OpenProblem::readOnly;
            StoreLog::failure("Database folder takes no writes; opened the file read-only");
            return;
        }
        if (problem_ == OpenProblem::none) problem_ = OpenProblem::unavailable;
        StoreLog::failure("Database file could not be opened; running without stored data");
    }
}

bool DatabaseFile::openReadOnly(const QString& path) {
    // Without its shared-memory file and unable to make one, a write-ahead-log database is read
    // only as immutable; tried last, as it leaves out a log left behind by a crash.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
        const int rc = sqlite3_open_v2((uri + query).constData(), &db_,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            // SQLite opens a file without reading its pages, so only a query shows whether this
            // mode works.
            sql::Statement check(db_, "PRAGMA quick_check");
            if (check.prepared() && check.next() && check.text(0).value_or(QString()) == QLatin1String("ok"))
                return true;
        }
        StoreLog::failure("Error opening the database read-only", db_);
        close();
    }
    return false;
}

DatabaseFile::~DatabaseFile() {
    close();
}

void DatabaseFile::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

DatabaseFile::Attempt DatabaseFile::open(const QString& path, DatabaseOptions options) {
    // One thread at a time uses the connection (the queue), so SQLite need not lock each call.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        StoreLog::failure("Error opening database", rc);
        return isDamage(rc) ? Attempt::damaged : Attempt::failed;
    }
    {
        sql::Statement check(db_, "PRAGMA quick_check");
        // Content that is no database shows up here rather than at opening, as SQLITE_NOTADB. The
        // result code separates damage from a file that merely could not be read.
        if (!check.prepared() || !check.next()) {
            StoreLog::failure("Error checking database", db_);
            return isDamage(check.resultCode()) ? Attempt::damaged : Attempt::failed;
        }
        if (check.text(0).value_or(QString()) != QLatin1String("ok")) {
            StoreLog::failure("Database failed its integrity check");
            return Attempt::damaged;
        }
    }
    // Switching to a write-ahead log needs write access, so a folder without it can fail here and
    // lead the constructor to openReadOnly().
    if (!sql::exec(db_, journalPragma(options.journal)) || !sql::exec(db_, syncPragma(options.sync))) {
        StoreLog::failure("Error setting the journal mode", db_);
        return isDamage(sqlite3_extended_errcode(db_)) ? Attempt::damaged : Attempt::failed;
    }
    return Attempt::ok;
}

} // namespace vl
