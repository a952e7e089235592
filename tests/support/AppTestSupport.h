#pragma once

#include "Base/AppIdentity.h"
#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <QColor>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

// Readable failure messages for the Qt values these tests compare.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(", ").toStdString() << ']';
}
inline void PrintTo(const QColor& color, std::ostream* os) {
    *os << color.name(QColor::HexArgb).toStdString();
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << bytes.toStdString() << '"';
}

namespace vl::test {

// A fresh settings file for the shared store, dropped afterwards.
class ScopedSettings {
public:
    ScopedSettings() { SettingsStore::useFile(dir_.filePath("defaults.json")); }
    ~ScopedSettings() { SettingsStore::useFile({}); }
    SettingsStore& store() { return SettingsStore::shared(); }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// The maker's site and feedback address a build could be made with, for one test.
class ScopedMakerAddresses {
public:
    explicit ScopedMakerAddresses(const QString& site, const QString& feedback = {}) {
        AppIdentity::setMakerAddressesForTesting(site, feedback);
    }
    ~ScopedMakerAddresses() { AppIdentity::setMakerAddressesForTesting({}, {}); }
};

// A hand-moved clock as the shared one.
class ScopedManualClock {
public:
    explicit ScopedManualClock(double start = 1'700'000'000.0)
        : clock_(std::make_shared<ManualClock>(start)) {
        Clock::setShared(clock_);
    }
    ~ScopedManualClock() { Clock::setShared(nullptr); }
    ManualClock& operator*() { return *clock_; }
    ManualClock* operator->() { return clock_.get(); }

private:
    std::shared_ptr<ManualClock> clock_;
};

} // namespace vl::test
