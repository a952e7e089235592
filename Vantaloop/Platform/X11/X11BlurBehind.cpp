/*
 * Asks a compositor to blur behind a window by writing a list of rectangles into a property of
 * that window. Whether blur is on offer is decided from a reader's answers, which RootReader takes
 * from the root window over the same connection that the requests use. available() keeps its
 * answer for a while; request() and clear() do not consult it and wait for the server's verdict on
 * each change.
 */
#include "Platform/X11/X11BlurBehind.h"

#include "Platform/X11/Compositor.h"
#include "Platform/X11/XConnection.h"

#include <algorithm>

namespace vl::x11 {

namespace {

class RootReader final : public BlurSupportReader {
public:
    explicit RootReader(XConnection& connection) : x_(connection) {}

    bool compositorRunning() override { return x11::compositorRunning(x_); }

    bool rootHasProperty(const char* name) override {
        const xcb_atom_t atom = x_.atom(name);
        if (atom == XCB_ATOM_NONE) return false;
        xcb_connection_t* c = x_.get();
        // A length of 0 asks for no data: the type in the reply is enough to show whether the
        // property exists.
        XcbPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, x_.root(), atom, XCB_ATOM_ANY, 0, 0), nullptr));
        return reply && reply->type != XCB_ATOM_NONE;
    }

    std::vector<QString> supportedNames() override {
        xcb_connection_t* c = x_.get();
        XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, x_.root(), x_.atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
            nullptr));
        std::vector<QString> names;
        if (!reply || reply->format != 32) return names;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes and an atom takes four. The atoms lie inside the reply, which
        // must outlive the loop that reads them.
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        // The name requests all go out before the first answer is awaited, so 100 atoms cost about
        // one round trip instead of 100.
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        for (int i = 0; i < count; ++i)
            cookies.push_back(xcb_get_atom_name(c, atoms[i]));
        for (auto cookie : cookies) {
            XcbPtr<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c, cookie, nullptr));
            if (name)
                names.push_back(QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                                    xcb_get_atom_name_name_length(name.get())));
        }
        return names;
    }

private:
    XConnection& x_;
};

} // namespace

bool blurBehindOffered(BlurSupportReader& reader) {
    if (!reader.compositorRunning()) return false;
    if (reader.rootHasProperty(blurBehindProperty)) return true;
    // The costly step comes last: the list of names is fetched only when a compositor runs and the
    // root lacks the property.
    const auto names = reader.supportedNames();
    return std::find(names.begin(), names.end(), QString::fromLatin1(blurBehindProperty)) != names.end();
}

std::vector<std::uint32_t> blurRegionValue(const std::vector<QRect>& region) {
    std::vector<std::uint32_t> value;
    // Only the window's own area counts: it starts at its top-left corner.
    const QRect window(0, 0, 1 << 16, 1 << 16);
    for (const QRect& given : region) {
        // Clipping keeps negative positions from turning into huge unsigned numbers: x -10 with
        // width 30 becomes x 0 with width 20.
        const QRect r = given.intersected(window);
        if (r.isEmpty()) continue;
        value.insert(value.end(), {std::uint32_t(r.x()), std::uint32_t(r.y()), std::uint32_t(r.width()),
                                   std::uint32_t(r.height())});
    }
    return value;
}

std::shared_ptr<X11BlurBehind> X11BlurBehind::open(const QByteArray& displayName) {
    auto connection = XConnection::open(displayName);
    if (!connection) return nullptr;
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<X11BlurBehind>(new X11BlurBehind(std::move(connection)));
}

// The reader holds a reference to the connection, so connection_ must stay declared before
// reader_: it is then built first and destroyed last.
X11BlurBehind::X11BlurBehind(std::unique_ptr<XConnection> connection)
    : connection_(std::move(connection)), reader_(std::make_unique<RootReader>(*connection_)) {}

X11BlurBehind::~X11BlurBehind() = default;

bool X11BlurBehind::available() {
    const auto now = std::chrono::steady_clock::now();
    // A zero time point means never asked, so the first call asks whatever the clock says.
    if (checked_ == std::chrono::steady_clock::time_point{} || now - checked_ >= std::chrono::seconds(1)) {
        offered_ = blurBehindOffered(*reader_);
        checked_ = now;
    }
    return offered_;
}

bool X11BlurBehind::request(WindowNumber window, const std::vector<QRect>& region) {
    if (window == 0) return false;
    const xcb_atom_t atom = connection_->atom(blurBehindProperty);
    if (atom == XCB_ATOM_NONE) return false;
    const auto value = blurRegionValue(region);
    xcb_connection_t* c = connection_->get();
    auto cookie = xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, atom, XCB_ATOM_CARDINAL, 32,
                                              std::uint32_t(value.size()), value.data());
    // Waits for the server's answer, so a window that is already gone shows up here as an error
    // and gives false.
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    return !error;
}

bool X11BlurBehind::clear(WindowNumber window) {
    if (window == 0) return false;
    const xcb_atom_t atom = connection_->atom(blurBehindProperty);
    if (atom == XCB_ATOM_NONE) return false;
    xcb_connection_t* c = connection_->get();
    // Deleting a property that is not set is no error in X, so clearing twice does no harm.
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(c, xcb_delete_property_checked(c, window, atom)));
    return !error;
}

} // namespace vl::x11
