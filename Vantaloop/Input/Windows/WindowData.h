#pragma once

#include "Platform/WindowSystem.h"

#include <QRectF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace vl {

// One window of another application as it was when the record was built.
struct WindowData {
    std::int32_t pid = 0;
    std::uint32_t wid = 0; // 0 when no number was found
    QString app;
    std::optional<QString> bundleIdentifier;
    QRectF bounds; // global top-left-origin points, y downwards
    std::optional<WindowNumber> element;
    std::int64_t layer = 0;
    std::optional<QString> title;
    bool isMinimized = false;
    bool isTimeout = false;

    // element, isMinimized and isTimeout take no part in equality or hashing.
    friend bool operator==(const WindowData& a, const WindowData& b);
    std::size_t hash() const;
};

// Rectangles compared component by component (QRectF's own comparison is fuzzy).
bool sameRect(const QRectF& a, const QRectF& b);
// Whether position and size each differ by less than the tolerance.
bool nearRect(const QRectF& a, const QRectF& b, double tolerance);
// Half-open containment: a point on the right or bottom edge belongs to the next rectangle.
bool containsPoint(const QRectF& rect, const QPointF& point);

} // namespace vl

template <> struct std::hash<vl::WindowData> {
    std::size_t operator()(const vl::WindowData& data) const noexcept { return data.hash(); }
};
