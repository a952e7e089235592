#pragma once

#include "Platform/EmbeddedClient.h"

#include <QStringList>

#include <map>
#include <set>

namespace vl::sim {

// Embedded clients on the simulated desktop: windows another program makes (as the page host
// makes a page's view) and what each of them received from us, in order, as short lines:
// "embedded in 7", "window activate", "window deactivate", "focus in", "focus out",
// "key press 38 state 1", "key release 38 state 1". As on X11, a window that does not exist (never
// made, destroyed, or 0) receives nothing, and a destroyed window leaves our save-set.
class SimEmbeddedClient final : public EmbeddedClient {
public:
    // Another program makes a window; its number.
    WindowNumber createForeignWindow();
    // That program destroys it (or ends).
    void destroyForeignWindow(WindowNumber window);
    // What the window has received so far.
    QStringList received(WindowNumber window) const;
    // Whether the window is in our save-set (it would outlive the app's end).
    bool inSaveSet(WindowNumber window) const { return saveSet_.count(window) > 0; }
    // The program of an embedded client drags over it: our windows around it stop taking drops,
    // as on X11 (a client never embedded moves nothing).
    void clientDragOver(WindowNumber client);
    // Whether our windows take drops (as they do unless a client's drag stopped them).
    bool takesDrops() const { return takesDrops_; }

    void adopt(WindowNumber client, WindowNumber embedder) override;
    void notify(WindowNumber client, Notice notice) override;
    void sendKey(WindowNumber client, KeyAction action, std::uint32_t keyCode,
                 std::uint32_t modifiers) override;
    void clientDragDone() override { takesDrops_ = true; }

private:
    void deliver(WindowNumber client, const QString& what);

    WindowNumber next_ = 0x5e000001; // apart from the desktop's and our own windows
    std::map<WindowNumber, QStringList> windows_;
    std::set<WindowNumber> saveSet_;
    bool takesDrops_ = true;
};

} // namespace vl::sim
