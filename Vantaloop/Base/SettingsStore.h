#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace vl {

// The user-defaults store: a key-value file that keeps every value's type, so readers
// can tell "absent or of another type" apart and apply their own fallback.
//
// A change is seen by every reader at once; the file follows shortly after, written once for
// all the changes made meanwhile (a dragged slider costs one write, not one per step). What is
// pending is written by sync(), when the application is about to quit or goes away, when the
// shared store switches files and when the store is destroyed.
//
// Numbers (int, unsigned, double) read as each other when the value fits, as a stored
// number does on the original platform; booleans, texts, lists and data never convert.
class SettingsStore {
public:
    // The per-user store (config location / bundle id / "defaults.json").
    static SettingsStore& shared();
    // Points the shared store at another file (tests); an empty path restores the default.
    // What the old file still had pending is written first.
    static void useFile(const QString& path);
    // How long after a change the file is written, unless something writes it earlier.
    static constexpr double writeDelay = 0.5;
    // A larger file is never read (it would take many times its size in memory): on opening
    // it is set aside as a damaged one is.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

    explicit SettingsStore(const QString& filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString filePath() const;
    // The file held no readable settings (or was over maxFileBytes) when the store opened: the
    // store began with defaults, and the file was moved to damagedFileKeptAt() (empty when it
    // could not be).
    bool foundDamagedFile() const { return foundDamaged_; }
    const QString& damagedFileKeptAt() const { return keptAsidePath_; }

    bool contains(const QString& key) const;
    QVariant value(const QString& key) const; // invalid when absent
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Writes the value only when the key is absent (defaults are never forced).
    void setIfMissing(const QString& key, const QVariant& value);
    // Writes pending changes now and reads what other programs changed in the file meanwhile.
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
    struct State;

    std::shared_ptr<State> state_; // shared with the write timer and the quit hooks
    bool foundDamaged_ = false;
    QString keptAsidePath_;
};

} // namespace vl
