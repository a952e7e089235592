/*
 * Formats the store's failure messages for the app's log, adding SQLite's code and its description
 * where one applies, and sends development notes to a separate Qt logging category.
 */
#include "Store/StoreLog.h"

#include "Base/Debug.h"
#include "Store/Sqlite.h"

#include <QLoggingCategory>

#include <sqlite3.h>

namespace vl::StoreLog {

namespace {
Q_LOGGING_CATEGORY(storeTrace, "vantaloop.store", QtWarningMsg)
}

void failure(const char* message, sqlite3* db) {
    if (!db) {
        failure(message);
        return;
    }
    // The code is the one saved for this thread; db only decides whether a code is shown.
    failure(message, sql::lastFailureCode());
}

void failure(const char* message, int code) {
    Debug::log(QStringLiteral("Store: %1 (SQLite %2: %3)")
                   .arg(QLatin1String(message))
                   .arg(code)
                   .arg(QLatin1String(sqlite3_errstr(code))));
}

void failure(const char* message) {
    Debug::log(QStringLiteral("Store: %1").arg(QLatin1String(message)));
}

void trace(const QString& message) {
    qCDebug(storeTrace).noquote() << message;
}

} // namespace vl::StoreLog
