/*
 * Keeps a list of received lines per foreign window, and everything sent to a client ends in
 * deliver(), which drops lines for windows not in the map. A window therefore has to be created
 * before adopt(), and adopted before its drags count.
 */
#include "Platform/Sim/SimEmbeddedClient.h"

namespace vl::sim {

WindowNumber SimEmbeddedClient::createForeignWindow() {
    const WindowNumber window = next_++;
    // Indexing inserts an empty list, and the presence of that entry is what makes the window
    // exist for adopt() and deliver().
    windows_[window];
    return window;
}

void SimEmbeddedClient::destroyForeignWindow(WindowNumber window) {
    windows_.erase(window);
    saveSet_.erase(window);
}

QStringList SimEmbeddedClient::received(WindowNumber window) const {
    const auto found = windows_.find(window);
    // A destroyed window's lines are gone, so it reads the same as a window that received nothing.
    return found == windows_.end() ? QStringList() : found->second;
}

void SimEmbeddedClient::adopt(WindowNumber client, WindowNumber embedder) {
    // Checked before the insert, so the save-set never gains a window that does not exist.
    if (!windows_.count(client)) return;
    saveSet_.insert(client);
    deliver(client, QStringLiteral("embedded in %1").arg(embedder));
}

void SimEmbeddedClient::clientDragOver(WindowNumber client) {
    // Stays false until clientDragDone(), even if the client is destroyed meanwhile.
    if (saveSet_.count(client)) takesDrops_ = false;
}

void SimEmbeddedClient::notify(WindowNumber client, Notice notice) {
    switch (notice) {
    case Notice::WindowActivate:
        return deliver(client, QStringLiteral("window activate"));
    case Notice::WindowDeactivate:
        return deliver(client, QStringLiteral("window deactivate"));
    case Notice::FocusIn:
        return deliver(client, QStringLiteral("focus in"));
    case Notice::FocusOut:
        return deliver(client, QStringLiteral("focus out"));
    }
}

void SimEmbeddedClient::sendKey(WindowNumber client, KeyAction action, std::uint32_t keyCode,
                                std::uint32_t modifiers) {
    if (!isKeyCode(keyCode)) return;
    // The event carries 16 bits of state, as X11's does.
    deliver(client, QStringLiteral("key %1 %2 state %3")
                        .arg(action == KeyAction::Press ? QStringLiteral("press") : QStringLiteral("release"))
                        .arg(keyCode)
                        .arg(modifiers & 0xffffu));
}

void SimEmbeddedClient::deliver(WindowNumber client, const QString& what) {
    const auto found = windows_.find(client);
    if (found != windows_.end()) found->second.append(what);
}

} // namespace vl::sim
