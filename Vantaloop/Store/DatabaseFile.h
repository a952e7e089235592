#pragma once

#include <QString>

struct sqlite3;

namespace vl {

// How commits reach the disk; chosen once when the file is opened.
enum class JournalMode { wal, rollback };
enum class SyncMode { off, normal, full };

struct DatabaseOptions {
    JournalMode journal = JournalMode::wal;
    SyncMode sync = SyncMode::normal;
};

// What opening the database file found.
enum class OpenProblem {
    none,
    damagedKeptAside, // the file was no database or failed its check: moved aside, fresh file made
    unavailable,      // the file could not be opened at all: the store runs empty
    readOnly,         // the folder or disk takes no writes: the file is read, and nothing is written
};

// The connection to one database file, closed on destruction.
class DatabaseFile {
public:
    // Opens (creating folder and file when missing). A file that is no database or
    // fails its quick check is renamed to "<path>.damaged-<time>" and a new one is made. A file
    // that can be read but not written (a read-only or full folder) is opened read-only.
    DatabaseFile(const QString& path, DatabaseOptions options);
    DatabaseFile(const DatabaseFile&) = delete;
    DatabaseFile& operator=(const DatabaseFile&) = delete;
    ~DatabaseFile();

    sqlite3* handle() const { return db_; }
    // True when this run made the file: it was missing or empty (a zero-byte file left
    // by a crash), or the old one was damaged and kept aside.
    bool createdFile() const { return createdFile_; }
    OpenProblem problem() const { return problem_; }
    const QString& keptAsidePath() const { return keptAsidePath_; }

private:
    enum class Attempt { ok, damaged, failed };
    Attempt open(const QString& path, DatabaseOptions options);
    // Read-only, leaving the file and its companions as they are; false when it cannot be read.
    bool openReadOnly(const QString& path);
    void close();

    sqlite3* db_ = nullptr;
    bool createdFile_ = false;
    OpenProblem problem_ = OpenProblem::none;
    QString keptAsidePath_;
};

} // namespace vl
