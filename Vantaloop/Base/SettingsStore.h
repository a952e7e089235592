#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>

class QSettings;

namespace vl {

// The user-defaults store: a key-value file that keeps every value's type, so readers
// can tell "absent or of another type" apart and apply their own fallback.
//
// Numbers (int, unsigned, double) read as each other when the value fits, as a stored
// number does on the original platform; booleans, texts, lists and data never convert.
class SettingsStore {
public:
    // The per-user store (config location / bundle id / "defaults.json").
    static SettingsStore& shared();
    // Points the shared store at another file (tests); an empty path restores the default.
    static void useFile(const QString& path);

    explicit SettingsStore(const QString& filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString filePath() const;
    // The file held no readable settings when the store opened: the store began with
    // defaults, and the file was moved to damagedFileKeptAt() (empty when it could not be).
    bool foundDamagedFile() const { return foundDamaged_; }
    const QString& damagedFileKeptAt() const { return keptAsidePath_; }

    bool contains(const QString& key) const;
    QVariant value(const QString& key) const; // invalid when absent
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Writes the value only when the key is absent (defaults are never forced).
    void setIfMissing(const QString& key, const QVariant& value);
    void sync();

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> intValue(const QString& key) const;
    std::optional<quint64> uintValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;

    bool boolOr(const QString& key, bool fallback) const { return boolValue(key).value_or(fallback); }
    qint64 intOr(const QString& key, qint64 fallback) const { return intValue(key).value_or(fallback); }
    quint64 uintOr(const QString& key, quint64 fallback) const { return uintValue(key).value_or(fallback); }
    double doubleOr(const QString& key, double fallback) const { return doubleValue(key).value_or(fallback); }
    QString stringOr(const QString& key, const QString& fallback) const {
        return stringValue(key).value_or(fallback);
    }

private:
    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
    bool foundDamaged_ = false;
    QString keptAsidePath_;
};

} // namespace vl
