#pragma once

#include "Store/DatabaseManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariant>

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vl::test {

// Lets queued store work and its main-thread follow-ups (publications, completions) run.
inline void settle(DatabaseManager& store) {
    for (int round = 0; round < 4; ++round) {
        store.onQueue([] {});
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Direct access to a database file, for arranging fixtures and checking rows.
class RawDb {
public:
    explicit RawDb(const QString& path) { sqlite3_open(path.toUtf8().constData(), &db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    ~RawDb() { sqlite3_close_v2(db_); }

    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // The first column of the first row as text/number; none when no row or NULL.
    std::optional<QString> text(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        std::optional<QString> result;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return result;
    }
    qint64 number(const char* sql) { return text(sql).value_or(QStringLiteral("-999")).toLongLong(); }
    QStringList column(const char* sql) {
        QStringList values;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                values << (sqlite3_column_type(stmt, 0) == SQLITE_NULL
                               ? QStringLiteral("NULL")
                               : QString::fromUtf8(
                                     reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
        sqlite3_finalize(stmt);
        return values;
    }
    // Column names of a table, in order.
    QStringList columns(const QString& table) {
        return column(("SELECT name FROM pragma_table_info('" + table.toUtf8() + "')").constData());
    }

private:
    sqlite3* db_ = nullptr;
};

// Keeps the store's queue busy until released (or until a deadline, so that a caller that
// waits on the queue shows up as a failed check rather than a hung test).
class QueueHold {
public:
    explicit QueueHold(DatabaseManager& store)
        : thread_([this, &store] {
              store.onQueue([this] {
                  std::unique_lock lock(mutex_);
                  held_ = true;
                  changed_.notify_all();
                  if (!changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; }))
                      timedOut_ = true;
              });
          }) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    QueueHold(const QueueHold&) = delete;
    QueueHold& operator=(const QueueHold&) = delete;
    ~QueueHold() {
        release();
        thread_.join();
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // Whether the hold ran out before release: something waited on the queue meanwhile.
    bool timedOut() {
        std::lock_guard lock(mutex_);
        return timedOut_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
    bool timedOut_ = false;
    std::thread thread_;
};

// A store on a fresh file in a temporary folder.
class StoreFixture {
public:
    StoreFixture() : path_(dir_.filePath(QStringLiteral("store/Test.db"))) {}
    const QString& path() const { return path_; }
    // The path with its folder made, for arranging a file before the store first creates it.
    const QString& pathWithFolder() const {
        QDir().mkpath(QFileInfo(path_).absolutePath());
        return path_;
    }
    DatabaseManager& open() {
        store_ = std::make_unique<DatabaseManager>(path_);
        settle(*store_);
        return *store_;
    }
    DatabaseManager& store() { return *store_; }
    void close() { store_.reset(); }
    RawDb raw() const { return RawDb(pathWithFolder()); }
    QString dir() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<DatabaseManager> store_;
};

} // namespace vl::test
