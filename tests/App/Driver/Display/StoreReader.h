#pragma once
// Reads the app's database beside the running app (it keeps a write-ahead log, so a reader
// neither waits for it nor holds it up).
#include "Model/Invariants.h"

#include <optional>

namespace vl::driver {

// Every table's rows, or nothing when the file does not open as a database.
std::optional<StoredRows> readStoredRows(const QString& path);

// An empty string when the file passes SQLite's integrity check.
QString integrityFault(const QString& path);

} // namespace vl::driver
