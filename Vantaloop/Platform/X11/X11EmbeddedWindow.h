#pragma once

#include "Platform/EmbeddedWindow.h"

#include <xcb/xcb.h>

#include <memory>

namespace vl::x11 {

// On the toolkit's own connection, so the change follows the window it is for: the window
// selects no key events (the embedder sends the keys meant for it straight to it, which
// reach it whatever it selects) and is override-redirect.
class X11EmbeddedWindow final : public EmbeddedWindow {
public:
    // nullptr unless the toolkit runs on an X display.
    static std::shared_ptr<X11EmbeddedWindow> open();

    bool keepForEmbedder(WindowNumber own) override;
    bool exists(WindowNumber window) override;

private:
    explicit X11EmbeddedWindow(xcb_connection_t* connection) : connection_(connection) {}

    xcb_connection_t* connection_; // the toolkit's; it outlives every window
};

} // namespace vl::x11
