#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

namespace vl {

// One screen present when a snapshot was taken.
struct ScreenInfo {
    qint64 screenIndex = 0; // position among all screens, ordered by frame x, then y
    QRectF frame;
    bool isPrimary = false;
};

// One window of another application present when a snapshot was taken.
struct WindowSnapshot {
    QString bundleIdentifier;
    QString appName;
    QRectF relativeFrame; // the window's frame minus its screen's origin
    qint64 screenIndex = 0;
    bool isMinimized = false;
    std::optional<QString> title;
    QStringList projectPaths;
    // The window in front of all others when the snapshot was taken; it alone is activated
    // when the snapshot is restored. Not part of the layout: equality and hashing leave it out.
    bool isFront = false;
};

// Frames compare as standardized rectangles (a negative size equals its normalized form).
size_t rectHash(const QRectF& rect, size_t seed = 0);

bool operator==(const ScreenInfo& a, const ScreenInfo& b);
bool operator==(const WindowSnapshot& a, const WindowSnapshot& b);
size_t qHash(const ScreenInfo& screen, size_t seed = 0);
size_t qHash(const WindowSnapshot& window, size_t seed = 0);

} // namespace vl
