#pragma once

#include "Store/LinkTable.h"
#include "Store/PanelTable.h"

#include <QList>

struct sqlite3;

namespace vl {

// Every link row (by panel id, then order index) and every panel row (by order index).
// `ok`, when given, tells whether the read ran to its end.
QList<LinkTable> readLinkRows(sqlite3* db, bool* ok = nullptr);
QList<PanelTable> readPanelRows(sqlite3* db, bool* ok = nullptr);

} // namespace vl
