#pragma once

#include "Platform/WindowSystem.h"

#include <memory>

namespace vl {

// A window of ours that lives inside a window of another process (a page's view in the app's
// browser window). The other process keeps the keyboard focus and hands on the keys meant for
// it, so the window must not take key events itself: the desktop would give it every key typed
// while the pointer rests over it. Nor may the window manager ever take it for a window of its
// own, should the desktop put it back on the root when the other process goes. Main thread.
class EmbeddedWindow {
public:
    virtual ~EmbeddedWindow() = default;

    // Readies `own` (again after the toolkit made its native window anew). False when the
    // desktop has no such window.
    virtual bool keepForEmbedder(WindowNumber own) = 0;
    // Whether the window the embedder names exists: a window made a child of one that does not
    // would stay a top-level of its own.
    virtual bool exists(WindowNumber window) = 0;

    // Never null: without a desktop, one that readies nothing.
    static std::shared_ptr<EmbeddedWindow> shared();
    static void setShared(std::shared_ptr<EmbeddedWindow> window);
};

} // namespace vl
