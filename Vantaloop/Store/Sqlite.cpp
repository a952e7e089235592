/*
 * Wraps SQLite's prepared statements and write transactions in objects that clean up after
 * themselves. A statement is prepared on construction, then bound, stepped with next or run, and
 * read column by column while a row is current; reset readies it for another round. Failures come
 * back as return values, and their codes also go into one per-thread variable that the store's
 * logging reads later.
 */
#include "Store/Sqlite.h"

#include "Base/FileNameBytes.h"

#include <sqlite3.h>

namespace vl::sql {

namespace {

// Success does not clear it, so it is meaningful only after a call has reported failure.
thread_local int lastFailure = SQLITE_OK;

// Must run before any further call on the connection, since the extended code is read from there.
// Without a connection the caller's own code is kept, such as SQLITE_MISUSE for a null db.
void noteFailure(sqlite3* db, int rc) {
    lastFailure = db ? sqlite3_extended_errcode(db) : rc;
}

} // namespace

int lastFailureCode() {
    return lastFailure;
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    rc_ = db ? sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) : SQLITE_MISUSE;
    if (rc_ != SQLITE_OK) {
        noteFailure(db, rc_);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, qint64 value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bindInt(int index, int value) {
    if (stmt_) sqlite3_bind_int(stmt_, index, value);
    return *this;
}

Statement& Statement::bindBool(int index, bool value) {
    return bindInt(index, value ? 1 : 0);
}

Statement& Statement::bind(int index, double value) {
    if (stmt_) sqlite3_bind_double(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, const QString& text) {
    if (stmt_) {
        // A file name's bytes that are not UTF-8 are stored as they are, and read back so.
        const QByteArray bytes = filenames::toBytes(text);
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the local array is gone before the
        // statement is stepped.
        sqlite3_bind_text(stmt_, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

Statement& Statement::bindBlob(int index, const QByteArray& bytes) {
    // A zero-length blob stays a blob (not NULL): an empty icon is stored as an empty blob.
    if (stmt_)
        sqlite3_bind_blob(stmt_, index, bytes.isEmpty() ? "" : bytes.constData(),
                          static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (stmt_) sqlite3_bind_null(stmt_, index);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<QString>& text) {
    return text ? bind(index, *text) : bindNull(index);
}
Statement& Statement::bind(int index, const std::optional<qint64>& value) {
    return value ? bind(index, *value) : bindNull(index);
}
Statement& Statement::bind(int index, const std::optional<double>& value) {
    return value ? bind(index, *value) : bindNull(index);
}

// False means either the end of the rows or an error; resultCode tells them apart, being
// SQLITE_DONE only at a proper end.
bool Statement::next() {
    if (!stmt_) return false;
    rc_ = sqlite3_step(stmt_);
    if (rc_ != SQLITE_ROW && rc_ != SQLITE_DONE) noteFailure(db_, rc_);
    return rc_ == SQLITE_ROW;
}

bool Statement::run() {
    if (!stmt_) return false;
    rc_ = sqlite3_step(stmt_);
    if (rc_ != SQLITE_ROW && rc_ != SQLITE_DONE) noteFailure(db_, rc_);
    return rc_ == SQLITE_DONE || rc_ == SQLITE_ROW;
}

// SQLite keeps bound values across a reset, so they are cleared too: a parameter not bound again
// is NULL, not the previous round's value.
void Statement::reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int column) const {
    return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}
// A NULL column reads as 0 here and in the other number readers; isNull tells it from a stored 0.
qint64 Statement::int64(int column) const {
    return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}
int Statement::int32(int column) const {
    return stmt_ ? sqlite3_column_int(stmt_, column) : 0;
}
double Statement::real(int column) const {
    return stmt_ ? sqlite3_column_double(stmt_, column) : 0.0;
}

std::optional<QString> Statement::text(int column) const {
    if (isNull(column)) return std::nullopt;
    // The text is fetched before its length, because fetching may convert the value and change the
    // byte count.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return filenames::fromBytes(QByteArray(bytes, sqlite3_column_bytes(stmt_, column)));
}

std::optional<QByteArray> Statement::blob(int column) const {
    if (isNull(column)) return std::nullopt;
    const void* bytes = sqlite3_column_blob(stmt_, column);
    // For a zero-length blob SQLite returns a null pointer; with size 0 that gives an empty array,
    // still distinct from none.
    return QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(stmt_, column));
}

bool exec(sqlite3* db, const char* sql) {
    if (!db) return false;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) noteFailure(db, rc);
    return rc == SQLITE_OK;
}

Transaction::Transaction(sqlite3* db) : db_(db) {
    // IMMEDIATE takes the write lock now instead of at the first write. SQLite refuses BEGIN
    // inside an open transaction; active_ then stays false and the destructor leaves the outer
    // transaction alone.
    active_ = exec(db_, "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (active_) exec(db_, "ROLLBACK");
}

bool Transaction::commit() {
    if (!active_) return false;
    // Cleared first, so the destructor does not roll back again whichever way COMMIT ends.
    active_ = false;
    if (exec(db_, "COMMIT")) return true;
    // A failed COMMIT, for instance with SQLITE_BUSY, can leave the transaction open, which would
    // make the next BEGIN fail.
    exec(db_, "ROLLBACK");
    return false;
}

} // namespace vl::sql
