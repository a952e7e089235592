#pragma once

#include <QString>

struct sqlite3;

// Where the store's failures go: the app's log, with fixed texts and the SQLite result
// code, never a path, title or any other user data.
namespace vl::StoreLog {

// With the code of the last SQLite failure on this thread (`db` absent: no code).
void failure(const char* message, sqlite3* db);
void failure(const char* message, int sqliteCode);
void failure(const char* message);
// Progress notes for development; off unless the "vantaloop.store" debug category is on.
void trace(const QString& message);

} // namespace vl::StoreLog
