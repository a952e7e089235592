/*
 * Ties the store's life to one serial queue. Construction opens and migrates the file there,
 * copies the outcome into members that outlive closeFile(), then loads panels, links and spaces.
 * Later work reaches the connection through db(), which is null once the file is closed.
 */
#include "Store/DatabaseManager.h"

#include "Base/MainQueue.h"
#include "Store/Schema.h"

#include <BuildInfo.h>

#include <QStandardPaths>

namespace vl {

DatabaseManager& DatabaseManager::shared() {
    static DatabaseManager store(defaultPath());
    return store;
}

QString DatabaseManager::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/" VL_BUILD_BUNDLE_ID "/" VL_BUILD_APP_NAME ".db");
}

DatabaseManager::DatabaseManager(const QString& dbPath, DatabaseOptions options, QObject* parent)
    : QObject(parent), dbPath_(dbPath),
      queue_(std::make_unique<DatabaseQueue>(QStringLiteral("database-queue"))) {
    queue_->sync([&] {
        file_ = std::make_unique<DatabaseFile>(dbPath_, options);
        // Migrating would write, so a read-only file keeps the schema it has.
        if (file_->problem() != OpenProblem::readOnly) Schema::createAndMigrate(file_->handle());
    });
    createdFile_ = file_->createdFile();
    openProblem_ = file_->problem();
    keptAsidePath_ = file_->keptAsidePath();
    loadPanels();
    loadLinks();
    loadSpaces();
}

DatabaseManager::~DatabaseManager() {
    // The queue must go first: blocks still waiting in it use file_ through db().
    queue_.reset(); // runs what is still queued, then stops the worker
    file_.reset();
}

void DatabaseManager::afterQueuedWrites(std::function<void()> then) {
    queue_->async([this, then = std::move(then)] { MainQueue::async(this, then); });
}

void DatabaseManager::closeFile() {
    queue_->sync([this] { file_.reset(); });
}

sqlite3* DatabaseManager::db() const {
    return file_ ? file_->handle() : nullptr;
}

} // namespace vl
