#pragma once

#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Gestures/GestureHooks.h"
#include "Gestures/SwiftKeyboardAction.h"
#include "Input/Windows/SimDesktopFixture.h"
#include "Store/StoreTestSupport.h"

#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace vl::test {

// A simulated desktop, a manual clock, a private settings file and a store on a fresh file,
// with the gesture hooks pointed at that store; notifications of interest are recorded.
class GestureTest : public SimDesktopTest {
protected:
    void SetUp() override {
        SimDesktopTest::SetUp();
        SettingsStore::useFile(settingsDir.filePath("defaults.json"));
        gestureHooks() = {};
        gestureHooks().useStore(storeFixture.open());
        for (const char* name : {"FunctionExecuted", "FocusConfigChanged", "SwiftKeyboardConfigChanged"}) {
            observations.push_back(NotificationCenter::shared().observe(
                name, [this, name](const QVariantMap& info) { posted.emplace_back(name, info); }));
        }
    }
    void TearDown() override {
        observations.clear();
        gestureHooks() = {};
        SettingsStore::useFile({});
        SimDesktopTest::TearDown();
    }

    DatabaseManager& store() { return storeFixture.store(); }
    // Lets queued store writes land.
    void settleStore() { settle(store()); }
    static SettingsStore& settings() { return SettingsStore::shared(); }
    static QString text(const QString& key) { return SettingsStore::shared().stringOr(key, "(absent)"); }
    static QString text(SwiftKeyboardAction action) { return text(settingsKey(action)); }

    int count(const QString& name) const {
        int n = 0;
        for (const auto& [posted_name, info] : posted)
            n += posted_name == name;
        return n;
    }

    QTemporaryDir settingsDir;
    StoreFixture storeFixture;
    std::vector<Observation> observations;
    std::vector<std::pair<QString, QVariantMap>> posted;
};

} // namespace vl::test
