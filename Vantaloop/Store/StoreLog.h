#pragma once

#include <QString>

struct sqlite3;

// Where the store's failures go: the app's log, with fixed texts and the SQLite result
// code, never a path, title or any other user data.
namespace vl::StoreLog {

void failure(const char* message, sqlite3* db);
void failure(const char* message);
// Progress notes for development; off unless the "vantaloop.store" debug category is on.
void trace(const QString& message);

} // namespace vl::StoreLog
