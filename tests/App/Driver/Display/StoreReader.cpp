/*
 * Turns a SQLite file into lines of text that two readings can be compared by, and runs SQLite's
 * own integrity check on it. Both entry points open a read-only connection of their own and send
 * their queries through one helper, which answers nothing when a query fails partway. Owning
 * wrappers close the connection and end the statements on early returns too.
 */
#include "StoreReader.h"

#include <QCryptographicHash>

#include <sqlite3.h>

#include <memory>

namespace vl::driver {

namespace {

// SQLite refuses to close a connection that still has an unfinished statement. Statements live
// inside rows() and end there, before the connection goes.
struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct EndStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, EndStatement>;

Database openReadOnly(const QString& path) {
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // A failed open usually still yields a handle, so it is owned before the result is checked;
    // returning first would leak it.
    Database owned(db);
    if (opened != SQLITE_OK) return nullptr;
    sqlite3_busy_timeout(db, 2000);
    return owned;
}

// Each row of the query's answer as one line; pictures and other blobs by size and digest.
std::optional<QStringList> rows(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;
    const Statement statement(raw);
    QStringList out;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        QStringList fields;
        for (int column = 0; column < sqlite3_column_count(raw); ++column) {
            switch (sqlite3_column_type(raw, column)) {
            case SQLITE_NULL:
                fields << QStringLiteral("NULL");
                break;
            case SQLITE_BLOB: {
                const QByteArray blob(static_cast<const char*>(sqlite3_column_blob(raw, column)),
                                      sqlite3_column_bytes(raw, column));
                fields << QStringLiteral("blob %1 %2")
                              .arg(blob.size())
                              .arg(QString::fromLatin1(
                                  QCryptographicHash::hash(blob, QCryptographicHash::Md5).toHex()));
                break;
            }
            default:
                // Numbers come out through SQLite's conversion to text, so the integer 7 reads as
                // "7".
                fields << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, column)));
            }
        }
        out << fields.join(QLatin1Char('|'));
    }
    // The loop also ends on an error, and a partial answer would look like lost rows.
    if (step != SQLITE_DONE) return std::nullopt;
    return out;
}

} // namespace

std::optional<StoredRows> readStoredRows(const QString& path) {
    const Database db = openReadOnly(path);
    if (!db) return std::nullopt;
    // One read transaction: every table as of the same moment.
    sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr);
    // BEGIN alone fixes no moment: this first SELECT does, and the reads below share its snapshot
    // until COMMIT.
    const auto tables =
        rows(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    if (!tables) return std::nullopt;
    StoredRows stored;
    for (const QString& table : *tables) {
        auto content = rows(db.get(), "SELECT * FROM \"" + table.toUtf8() + "\"");
        if (!content) return std::nullopt;
        stored[table] = *content;
    }
    sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
    return stored;
}

QString integrityFault(const QString& path) {
    const Database db = openReadOnly(path);
    if (!db) return QStringLiteral("the database does not open");
    const auto answer = rows(db.get(), "PRAGMA integrity_check");
    // A query that failed holds no value, so it is unequal to "ok" and reported below.
    if (answer == QStringList{QStringLiteral("ok")}) return {};
    return QStringLiteral("integrity check: ") +
           (answer ? answer->join("; ") : QStringLiteral("did not run"));
}

} // namespace vl::driver
