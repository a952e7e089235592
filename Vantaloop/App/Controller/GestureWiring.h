#pragma once

namespace vl {

// Connects the gestures' hooks to the features that run their actions.
void wireGestureHooks();

} // namespace vl
