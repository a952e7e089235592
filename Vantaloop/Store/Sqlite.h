#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace vl::sql {

// One prepared statement over the whole SQL text, finalized when it goes out of scope.
// Values are only ever bound, never spliced into SQL text. A statement that failed to
// prepare binds and steps nothing; its step reports failure.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    bool prepared() const { return stmt_ != nullptr; }

    // Binding, numbered from 1; chainable.
    Statement& bind(int index, qint64 value);
    Statement& bindInt(int index, int value);
    Statement& bindBool(int index, bool value);
    Statement& bind(int index, double value);
    Statement& bind(int index, const QString& text);
    Statement& bindBlob(int index, const QByteArray& bytes);
    Statement& bindNull(int index);
    Statement& bind(int index, const std::optional<QString>& text);
    Statement& bind(int index, const std::optional<qint64>& value);
    Statement& bind(int index, const std::optional<double>& value);

    // A query: true while a row is available.
    bool next();
    // A write: true when the step completed (SQLITE_DONE, or a row for RETURNING).
    bool run();
    void reset();

    // The result code of the last prepare or step.
    int resultCode() const { return rc_; }

    bool isNull(int column) const;
    qint64 int64(int column) const;
    // Read as a 32-bit signed value, as the columns holding order and type are.
    int int32(int column) const;
    double real(int column) const;
    std::optional<QString> text(int column) const;
    std::optional<QByteArray> blob(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = 0;
};

// The extended result code of the last prepare, step or exec that failed on this thread
// (the store's queue), kept because a later rollback or statement resets the connection's.
int lastFailureCode();

// Runs SQL text without parameters; false on failure.
bool exec(sqlite3* db, const char* sql);

// One write transaction, rolled back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    bool active() const { return active_; }
    bool commit();

private:
    sqlite3* db_;
    bool active_ = false;
};

} // namespace vl::sql
