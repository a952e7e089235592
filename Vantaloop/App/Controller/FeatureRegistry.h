#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace vl {

// The features the controller starts and stops, kept in the order they were added:
// start runs front to back, shutdown runs in the same order (each feature decides
// for itself whether its setting lets it stop).
class FeatureRegistry {
public:
    struct Entry {
        QString name;
        std::function<void()> start;
        std::function<void()> shutdown; // may be empty: nothing to stop
    };

    void add(QString name, std::function<void()> start, std::function<void()> shutdown = {});
    void startAll() const;
    void shutdownAll() const;

private:
    std::vector<Entry> entries_;
};

} // namespace vl
