#pragma once

#include "Platform/EmbeddedClient.h"
#include "Platform/X11/X11ClientDrags.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <memory>

namespace vl::x11 {

// Embedded clients over the toolkit's own connection: our native windows are made there, the
// save-set that keeps a client alive if we die belongs to that connection, and what we send
// follows the toolkit's own requests in order. The client hears XEmbed messages and key events
// sent with an empty event mask, which X delivers to the program that made the window whatever
// it selects.
class X11EmbeddedClient final : public EmbeddedClient {
public:
    // nullptr unless the toolkit runs on an X display.
    static std::shared_ptr<X11EmbeddedClient> open();

    void adopt(WindowNumber client, WindowNumber embedder) override;
    void notify(WindowNumber client, Notice notice) override;
    void sendKey(WindowNumber client, KeyAction action, std::uint32_t keyCode,
                 std::uint32_t modifiers) override;
    void clientDragDone() override;

private:
    explicit X11EmbeddedClient(xcb_connection_t* connection);
    // Asks the server, once, at the first embedding: an app that never embeds asks nothing.
    void learn();
    void xembed(WindowNumber client, std::uint32_t message, std::uint32_t detail, std::uint32_t data1);
    void send(WindowNumber client, const void* event);

    xcb_connection_t* connection_; // the toolkit's; it outlives every window we embed into
    xcb_window_t root_;
    bool learnt_ = false;
    xcb_atom_t xembedAtom_ = XCB_ATOM_NONE;
    bool xfixes_ = false;
    std::unique_ptr<X11ClientDrags> drags_; // from the first embedding on
};

} // namespace vl::x11
