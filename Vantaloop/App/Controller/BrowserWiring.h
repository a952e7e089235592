#pragma once

namespace vl {

// Connects the built-in browser to the launcher's model and to edge sliding: web links open
// their browser windows, the windows store their flags, frame and zoom in the link's row.
// Runs when the Launcher starts (the model opens the store).
void wireBrowserHooks();

} // namespace vl
