#include "Platform/X11/X11EmbeddedClient.h"

#include <QGuiApplication>

#include <cstdlib>
#include <utility>

namespace vl::x11 {

namespace {
// XEmbed's messages and the FOCUS_IN detail that keeps the client's own focused field.
constexpr std::uint32_t kEmbeddedNotify = 0;
constexpr std::uint32_t kWindowActivate = 1;
constexpr std::uint32_t kWindowDeactivate = 2;
constexpr std::uint32_t kFocusIn = 4;
constexpr std::uint32_t kFocusOut = 5;
constexpr std::uint32_t kFocusCurrent = 0;

// 0 and 1 are no windows as a destination: X reads them as "the window under the pointer" and
// "the focused window", which would hand the event to whatever is there.
bool isWindow(WindowNumber window) {
    return window > 1;
}
} // namespace

std::shared_ptr<X11EmbeddedClient> X11EmbeddedClient::open() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection)) return nullptr;
    return std::shared_ptr<X11EmbeddedClient>(new X11EmbeddedClient(connection));
}

X11EmbeddedClient::X11EmbeddedClient(xcb_connection_t* connection)
    : connection_(connection), root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root) {}

void X11EmbeddedClient::learn() {
    if (std::exchange(learnt_, true)) return;
    static constexpr char name[] = "_XEMBED";
    const auto atomCookie = xcb_intern_atom(connection_, 0, sizeof name - 1, name);
    // The toolkit has asked for the extension already, so this reads what it learnt. A request of
    // an extension the server lacks would end the connection, so it is asked only when there.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    const bool xfixesPresent = extension && extension->present;
    // XFixes answers nothing else before a client has told it the version it speaks.
    xcb_xfixes_query_version_cookie_t versionCookie{};
    if (xfixesPresent)
        versionCookie =
            xcb_xfixes_query_version(connection_, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION);
    if (auto* atom = xcb_intern_atom_reply(connection_, atomCookie, nullptr)) {
        xembedAtom_ = atom->atom;
        std::free(atom);
    }
    if (xfixesPresent) {
        auto* version = xcb_xfixes_query_version_reply(connection_, versionCookie, nullptr);
        xfixes_ = version && version->major_version >= 1; // its save-set: back to the root, unmapped
        std::free(version);
    }
}

void X11EmbeddedClient::adopt(WindowNumber client, WindowNumber embedder) {
    if (!isWindow(client) || !isWindow(embedder)) return;
    learn();
    if (!drags_) drags_ = std::make_unique<X11ClientDrags>(connection_);
    // Should the app die with the client inside, the server puts it back on the root, unmapped,
    // instead of destroying it under its owner. (The core save-set would map it there, on the
    // desktop; without XFixes the client is left to go with our window.) The answer is dropped: the
    // refusal for a client gone meanwhile is ours to ignore, not the toolkit's to handle.
    if (xfixes_)
        xcb_discard_reply(connection_, xcb_xfixes_change_save_set_checked(
                                           connection_, XCB_SET_MODE_INSERT, XCB_XFIXES_SAVE_SET_TARGET_ROOT,
                                           XCB_XFIXES_SAVE_SET_MAPPING_UNMAP, client)
                                           .sequence);
    xembed(client, kEmbeddedNotify, 0, embedder);
}

void X11EmbeddedClient::notify(WindowNumber client, Notice notice) {
    switch (notice) {
    case Notice::WindowActivate:
        return xembed(client, kWindowActivate, 0, 0);
    case Notice::WindowDeactivate:
        return xembed(client, kWindowDeactivate, 0, 0);
    case Notice::FocusIn:
        return xembed(client, kFocusIn, kFocusCurrent, 0);
    case Notice::FocusOut:
        return xembed(client, kFocusOut, 0, 0);
    }
}

void X11EmbeddedClient::sendKey(WindowNumber client, KeyAction action, std::uint32_t keyCode,
                                std::uint32_t modifiers) {
    if (!isKeyCode(keyCode)) return;
    xcb_key_press_event_t event{};
    event.response_type = action == KeyAction::Press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    event.detail = xcb_keycode_t(keyCode);
    event.time = XCB_CURRENT_TIME;
    event.root = root_;
    event.event = client;
    event.state = std::uint16_t(modifiers);
    event.same_screen = 1;
    send(client, &event);
}

void X11EmbeddedClient::clientDragDone() {
    if (drags_) drags_->restore();
}

void X11EmbeddedClient::xembed(WindowNumber client, std::uint32_t message, std::uint32_t detail,
                               std::uint32_t data1) {
    learn();
    if (xembedAtom_ == XCB_ATOM_NONE) return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = client;
    event.type = xembedAtom_;
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = message;
    event.data.data32[2] = detail;
    event.data.data32[3] = data1;
    send(client, &event);
}

void X11EmbeddedClient::send(WindowNumber client, const void* event) {
    if (!isWindow(client) || xcb_connection_has_error(connection_)) return;
    // An empty mask delivers it to the program that made the window, whatever that selects.
    xcb_discard_reply(connection_, xcb_send_event_checked(connection_, 0, client, XCB_EVENT_MASK_NO_EVENT,
                                                          static_cast<const char*>(event))
                                       .sequence);
    xcb_flush(connection_);
}

} // namespace vl::x11
