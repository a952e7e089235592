/*
 * Keeps the features' callbacks and runs them one after another on the caller's thread, skipping
 * empty ones, so a slow callback delays those after it.
 */
#include "App/Controller/FeatureRegistry.h"

namespace vl {

void FeatureRegistry::add(QString name, std::function<void()> start, std::function<void()> shutdown) {
    entries_.push_back({std::move(name), std::move(start), std::move(shutdown)});
}

void FeatureRegistry::startAll() const {
    for (const auto& entry : entries_)
        if (entry.start) entry.start();
}

void FeatureRegistry::shutdownAll() const {
    for (const auto& entry : entries_)
        if (entry.shutdown) entry.shutdown();
}

} // namespace vl
