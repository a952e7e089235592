#pragma once

struct sqlite3;

// The nine tables and the migrations that bring a file of any older layout up to date.
namespace vl::Schema {

// Creates each missing table; a failure is logged and the next table still created.
void createTables(sqlite3* db);
// Brings older tables up to date; idempotent (a current file only reads descriptions).
void migrateDatabase(sqlite3* db);
// Both in one transaction, so a crash never leaves half a migration behind.
void createAndMigrate(sqlite3* db);

} // namespace vl::Schema
