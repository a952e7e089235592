#include "Base/SettingsStore.h"

#include "Base/Clock.h"
#include "Base/Debug.h"
#include "Base/MainQueue.h"
#include "Base/SettingsChecks.h"
#include "BuildInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>

#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace vl {

namespace {

// A stored entry this version cannot read (a type a newer version wrote, a value of another
// form): held as it was read and written back unchanged. Readers see no value of theirs in it.
struct KeptEntry {
    QJsonValue json;
    bool operator==(const KeptEntry&) const = default;
};

// Each value is stored as {"type": ..., "value": ...}; integers travel as text so
// 64-bit masks survive JSON's double precision.
QJsonValue encode(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<KeptEntry>()) return v.value<KeptEntry>().json;
    QJsonObject o;
    switch (v.typeId()) {
    case QMetaType::Bool:
        o["type"] = "bool";
        o["value"] = v.toBool();
        break;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        o["type"] = "int";
        o["value"] = QString::number(v.toLongLong());
        break;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        o["type"] = "uint";
        o["value"] = QString::number(v.toULongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        o["type"] = "double";
        o["value"] = v.toDouble();
        break;
    case QMetaType::QString:
        o["type"] = "string";
        o["value"] = v.toString();
        break;
    case QMetaType::QStringList:
        o["type"] = "stringList";
        o["value"] = QJsonArray::fromStringList(v.toStringList());
        break;
    case QMetaType::QByteArray:
        o["type"] = "data";
        o["value"] = QString::fromLatin1(v.toByteArray().toBase64());
        break;
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const auto& item : v.toList())
            a.append(encode(item));
        o["type"] = "list";
        o["value"] = a;
        break;
    }
    case QMetaType::QVariantMap: {
        QJsonObject m;
        const auto map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            m[it.key()] = encode(it.value());
        o["type"] = "map";
        o["value"] = m;
        break;
    }
    default:
        o["type"] = "string";
        o["value"] = v.toString();
        break;
    }
    return o;
}

QVariant decode(const QJsonValue& j);

QVariant decodeKnown(const QJsonValue& j) {
    const QJsonObject o = j.toObject();
    const QString type = o["type"].toString();
    const QJsonValue value = o["value"];
    if (type == "bool" && value.isBool()) return value.toBool();
    if (type == "int") {
        bool ok = false;
        const qint64 n = value.toString().toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    if (type == "uint") {
        bool ok = false;
        const quint64 n = value.toString().toULongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    if (type == "double" && value.isDouble()) return value.toDouble();
    if (type == "string" && value.isString()) return value.toString();
    if (type == "stringList" && value.isArray()) {
        QStringList list;
        for (const auto& item : value.toArray())
            list << item.toString();
        return list;
    }
    if (type == "data" && value.isString()) return QByteArray::fromBase64(value.toString().toLatin1());
    if (type == "list" && value.isArray()) {
        QVariantList list;
        for (const auto& item : value.toArray())
            list << decode(item);
        return list;
    }
    if (type == "map" && value.isObject()) {
        QVariantMap map;
        const auto obj = value.toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it)
            map.insert(it.key(), decode(it.value()));
        return map;
    }
    return {};
}

QVariant decode(const QJsonValue& j) {
    QVariant known = decodeKnown(j);
    return known.isValid() ? known : QVariant::fromValue(KeptEntry{j});
}

// The file's top-level object; an empty file is an empty object, text that is no JSON
// object is nothing.
std::optional<QJsonObject> parseFile(const QByteArray& bytes) {
    if (bytes.trimmed().isEmpty()) return QJsonObject();
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

bool readTyped(QIODevice& device, QSettings::SettingsMap& map) {
    if (device.size() > SettingsStore::maxFileBytes) return false; // written meanwhile by another program
    const auto root = parseFile(device.readAll());
    if (!root) return false;
    for (auto it = root->begin(); it != root->end(); ++it)
        map.insert(it.key(), decode(it.value()));
    return true;
}

bool writeTyped(QIODevice& device, const QSettings::SettingsMap& map) {
    QJsonObject root;
    for (auto it = map.begin(); it != map.end(); ++it)
        root[it.key()] = encode(it.value());
    return device.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format typedFormat() {
    static const QSettings::Format format = QSettings::registerFormat("json", readTyped, writeTyped);
    return format;
}

// Left to itself QSettings writes pending changes at the next event of its thread, outside
// the store's lock; the store decides when its file is written instead.
class TypedSettings final : public QSettings {
public:
    explicit TypedSettings(const QString& path) : QSettings(path, typedFormat()) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) return true;
        return QSettings::event(event);
    }
};

QString defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" +
           QStringLiteral(VL_BUILD_BUNDLE_ID) + "/defaults.json";
}

// A file that cannot be read as settings, or is too large to be, is moved to
// "<path>.damaged-<time>" (a free name), so that the defaults written next do not replace what
// the user had. Returns the new path; empty when the file is readable, absent, or could not be moved.
QString keepDamagedFileAside(const QString& path, bool& damaged) {
    damaged = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    if (file.size() <= SettingsStore::maxFileBytes && parseFile(file.readAll())) return {};
    file.close();
    damaged = true;
    const QString stamp = Clock::shared().wallTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    return QFile::rename(path, target) ? target : QString();
}

// A write killed between making the lock beside the file and removing it leaves the lock behind,
// empty or naming a process that is gone; the next write would wait up to 30 s for it. Removed
// unless a running process holds it: one that has it locked, or the live process it names.
void clearStaleLock(const QString& path) {
    const QString lockPath = path + QStringLiteral(".lock");
    if (!QFileInfo(lockPath).isFile()) return;
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host;
    QString app;
    if (lock.getLockInfo(&pid, &host, &app) && pid > 0 && pid != ::getpid() &&
        host == QSysInfo::machineHostName() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
        return;
    // Unlinked only once the file is locked here: never from under a process that holds it.
    if (lock.removeStaleLockFile())
        Debug::log(QStringLiteral("Removed the settings lock %1, left by a write that did not finish")
                       .arg(lockPath));
}

std::mutex sharedStoreMutex;
std::unique_ptr<SettingsStore>& sharedStoreSlot() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}

std::mutex writeFailureMutex;
std::function<void(const QString&)>& writeFailureHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

void reportWriteFailure(const QString& path) {
    Debug::log(QStringLiteral("Settings could not be written to %1; changes last only until the app ends")
                   .arg(path));
    std::lock_guard lock(writeFailureMutex);
    if (!writeFailureHandler() || !QCoreApplication::instance()) return;
    // Queued: the handler may read settings, and the store's lock is held here.
    MainQueue::async([handler = writeFailureHandler(), path] { handler(path); });
}

bool isInteger(const QVariant& v) {
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Long;
}
bool isUnsigned(const QVariant& v) {
    return v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::UInt ||
           v.typeId() == QMetaType::ULong;
}
bool isDouble(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

} // namespace

struct SettingsStore::State : std::enable_shared_from_this<State> {
    std::mutex mutex;
    std::unique_ptr<QSettings> settings;
    bool unwritten = false;
    // The application is quitting: no later turn of its loop will come to write in.
    bool writeAtOnce = false;
    TimerHandle writeTimer;
    QPointer<QCoreApplication> watchedApp;
    QMetaObject::Connection quitHook;
    QMetaObject::Connection appGoneHook;

    // A write has failed since the store opened (told once).
    bool writeFailed = false;

    // Called with the mutex held, as are changed(), write() and watch().
    void writeNow() {
        writeTimer.reset();
        if (!unwritten) return;
        write();
    }

    // A failed write keeps its changes inside QSettings: the next write, or the last one at
    // exit, tries them again.
    void write() {
        settings->sync();
        unwritten = settings->status() != QSettings::NoError;
        if (!unwritten || writeFailed) return;
        writeFailed = true;
        reportWriteFailure(settings->fileName());
    }

    void changed() {
        unwritten = true;
        auto* app = QCoreApplication::instance();
        if (!app || writeAtOnce) {
            writeNow();
            return;
        }
        watch(app);
        if (writeTimer.isActive()) return;
        writeTimer =
            Clock::shared().singleShot(writeDelay, [weak = weak_from_this()] { writeFromHook(weak); });
    }

    // Pending changes go out when the application is about to quit or is destroyed.
    void watch(QCoreApplication* app) {
        if (watchedApp == app) return;
        unwatch();
        watchedApp = app;
        const std::weak_ptr<State> weak = weak_from_this();
        quitHook = QObject::connect(app, &QCoreApplication::aboutToQuit, app,
                                    [weak] { writeFromHook(weak, /*quitting=*/true); });
        appGoneHook = QObject::connect(app, &QObject::destroyed, [weak] { writeFromHook(weak); });
    }

    // The timer and the hooks may outlive the store: they write only while it exists.
    static void writeFromHook(const std::weak_ptr<State>& weak, bool quitting = false) {
        auto self = weak.lock();
        if (!self) return;
        std::lock_guard lock(self->mutex);
        if (quitting) self->writeAtOnce = true;
        self->writeNow();
    }

    void unwatch() {
        QObject::disconnect(quitHook);
        QObject::disconnect(appGoneHook);
        watchedApp.clear();
    }
};

SettingsStore& SettingsStore::shared() {
    std::lock_guard lock(sharedStoreMutex);
    auto& slot = sharedStoreSlot();
    if (!slot) slot = std::make_unique<SettingsStore>(defaultPath());
    return *slot;
}

void SettingsStore::useFile(const QString& path) {
    std::lock_guard lock(sharedStoreMutex);
    auto& slot = sharedStoreSlot();
    slot.reset(); // writes what the old file still had pending before the new one is read
    slot = std::make_unique<SettingsStore>(path.isEmpty() ? defaultPath() : path);
}

SettingsStore::SettingsStore(const QString& filePath) : state_(std::make_shared<State>()) {
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    clearStaleLock(filePath);
    keptAsidePath_ = keepDamagedFileAside(filePath, foundDamaged_);
    state_->settings = std::make_unique<TypedSettings>(filePath);
    // Every write goes to a temporary file that then replaces the old one, so a crash or a
    // full disk never leaves half a file; when that is impossible the write fails instead.
    state_->settings->setAtomicSyncRequired(true);
}

SettingsStore::~SettingsStore() {
    std::lock_guard lock(state_->mutex);
    state_->writeNow();
    state_->unwatch();
}

QString SettingsStore::filePath() const {
    return state_->settings->fileName();
}

bool SettingsStore::contains(const QString& key) const {
    std::lock_guard lock(state_->mutex);
    return state_->settings->contains(key);
}

QVariant SettingsStore::value(const QString& key) const {
    std::lock_guard lock(state_->mutex);
    return state_->settings->value(key);
}

void SettingsStore::setValue(const QString& key, const QVariant& value) {
    std::lock_guard lock(state_->mutex);
    state_->settings->setValue(key, value);
    state_->changed();
}

void SettingsStore::remove(const QString& key) {
    std::lock_guard lock(state_->mutex);
    state_->settings->remove(key);
    state_->changed();
}

void SettingsStore::setIfMissing(const QString& key, const QVariant& value) {
    std::lock_guard lock(state_->mutex);
    if (state_->settings->contains(key)) return;
    state_->settings->setValue(key, value);
    state_->changed();
}

void SettingsStore::sync() {
    std::lock_guard lock(state_->mutex);
    state_->writeTimer.reset();
    state_->write();
}

void setSettingsWriteFailureHandler(std::function<void(const QString&)> handler) {
    std::lock_guard lock(writeFailureMutex);
    writeFailureHandler() = std::move(handler);
}

std::optional<bool> SettingsStore::boolValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    return std::nullopt;
}

std::optional<qint64> SettingsStore::intValue(const QString& key) const {
    const QVariant v = value(key);
    if (isInteger(v)) return v.toLongLong();
    if (isUnsigned(v) && v.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(v.toULongLong());
    if (isDouble(v)) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d >= -9.2e18 && d <= 9.2e18) return qint64(d);
    }
    return std::nullopt;
}

std::optional<quint64> SettingsStore::uintValue(const QString& key) const {
    const QVariant v = value(key);
    if (isUnsigned(v)) return v.toULongLong();
    if (isInteger(v) && v.toLongLong() >= 0) return quint64(v.toLongLong());
    if (isDouble(v)) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d >= 0 && d <= 1.8e19) return quint64(d);
    }
    return std::nullopt;
}

std::optional<double> SettingsStore::doubleValue(const QString& key) const {
    const QVariant v = value(key);
    if (isDouble(v) || isInteger(v) || isUnsigned(v)) return v.toDouble();
    return std::nullopt;
}

std::optional<QString> SettingsStore::stringValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString) return v.toString();
    return std::nullopt;
}

std::optional<QStringList> SettingsStore::stringListValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QStringList) return v.toStringList();
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList out;
        for (const auto& item : v.toList()) {
            if (item.typeId() != QMetaType::QString) return std::nullopt;
            out << item.toString();
        }
        return out;
    }
    return std::nullopt;
}

std::optional<QByteArray> SettingsStore::dataValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return std::nullopt;
}

} // namespace vl
