#pragma once

#include "Platform/WindowSystem.h"

#include <cstdint>

namespace vl {

// Another program's window living inside a native window of ours (a page's view, owned by the
// page host). The keyboard focus stays on our top-level window throughout: the client is told
// that it is embedded, whether our window is active and whether it holds the keyboard, and it
// gets the keys meant for it, all as events sent to its window. Whatever is sent to a window that
// is gone is lost, as it would be to the program that owned it. Main thread.
class EmbeddedClient {
public:
    enum class Notice { WindowActivate, WindowDeactivate, FocusIn, FocusOut };
    enum class KeyAction { Press, Release };

    virtual ~EmbeddedClient() = default;

    // Takes `client`, already a child of our window `embedder`, as embedded: should the app end
    // with it still inside, the desktop gives it back to its owner unmapped instead of destroying
    // it along with our windows; then tells the client which window embeds it.
    virtual void adopt(WindowNumber client, WindowNumber embedder) = 0;
    virtual void notify(WindowNumber client, Notice notice) = 0;
    // A key pressed or released, as the desktop told it to us: its key code (a key event's
    // native scan code) and the modifier state with it (its native modifiers). Key codes the
    // desktop has no key for are not sent.
    virtual void sendKey(WindowNumber client, KeyAction action, std::uint32_t keyCode,
                         std::uint32_t modifiers) = 0;
    // A drag the client's program starts goes on to the client while it is over the client: there
    // our windows around it stop taking drops, and the program handles the drag as its own. Its
    // program says the drag left the client or ended (or the program is gone): our windows take
    // drops again.
    virtual void clientDragDone() = 0;

    // The key codes a key event can carry (one byte; the first eight are never keys).
    static constexpr bool isKeyCode(std::uint32_t code) { return code >= 8 && code <= 255; }
};

} // namespace vl
