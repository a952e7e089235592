#pragma once

namespace vl {

// Routes the app core's alert and toast requests to the kit's alerts and toast.
void installKitPrompts();

} // namespace vl
