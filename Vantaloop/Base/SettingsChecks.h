#pragma once

#include "Base/SettingsStore.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace vl {

// The number under the key held to [lower, upper]: a value of the right type but absurd size
// (1e300, -5) must not reach sizes and timings. The fallback when absent, of another type or
// not finite.
inline double settingIn(const SettingsStore& store, const QString& key, double fallback, double lower,
                        double upper) {
    const std::optional<double> stored = store.doubleValue(key);
    if (!stored || !std::isfinite(*stored)) return fallback;
    return std::clamp(*stored, lower, upper);
}

// Told on the main thread, once per store, when its file first cannot be written (a read-only
// folder, a full disk): its changes then last only until the app ends. The failure is logged
// whether or not a handler is set.
void setSettingsWriteFailureHandler(std::function<void(const QString& filePath)> handler);

} // namespace vl
