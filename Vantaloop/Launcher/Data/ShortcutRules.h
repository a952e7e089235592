#pragma once

#include <QtGlobal>

namespace vl::shortcutrules {

// Whether a per-link shortcut may be taken from every application: it needs Control, Alt or
// Super (Shift alone is not enough), except on a function key (F1...F20).
bool isUsable(quint16 keyCode, quint64 flags);

} // namespace vl::shortcutrules
