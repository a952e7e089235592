#pragma once

#include "Platform/WindowSystem.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>

namespace vl {

// One entry of the switcher: a window of another application or one of our own.
struct SwitcherWindowInfo {
    std::uint32_t id = 0; // unique within one list
    QString ownerName;
    QString name; // the title; empty when it has none
    std::int32_t ownerPID = 0;
    QRectF frame; // global top-left coordinates
    QImage icon;  // the application's icon; null when none was found
    bool isMinimized = false;
    std::optional<WindowNumber> element; // none for our own windows and timed-out entries
    bool isTimeout = false;

    friend bool operator==(const SwitcherWindowInfo& a, const SwitcherWindowInfo& b) { return a.id == b.id; }
};

} // namespace vl
