#pragma once

#include "Components/Tooltip.h"

#include <QRectF>

#include <functional>
#include <optional>

class QWidget;

namespace vl {

// The launcher's tooltip for an icon-only button: the localized text of `key` after 0.3 s, in
// 11-point type. The window frame is that of the button's own window unless given.
void attachControlTooltip(QWidget* target, const char* key, TooltipEdge edge, bool show = true,
                          std::function<std::optional<QRectF>()> windowFrame = {});

} // namespace vl
