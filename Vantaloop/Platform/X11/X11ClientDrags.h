#pragma once

#include <QAbstractNativeEventFilter>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace vl::x11 {

// Lets a drag that an embedded client's program starts reach the client. A drag source looks for
// the topmost window under the pointer that says it takes drops (XdndAware), and every top-level
// of the toolkit says so: the client's own drag would go to our window around it. When such a
// drag moves over our window (its XdndPosition names a source window of the same X client as a
// window under the pointer inside ours), our windows from the client's parent up to the top-level
// stop taking drops; the source then finds the client's window and its program handles the drag
// as its own. restore() puts back what was taken. Over the toolkit's connection, main thread.
class X11ClientDrags final : public QAbstractNativeEventFilter {
public:
    explicit X11ClientDrags(xcb_connection_t* connection);
    ~X11ClientDrags() override;

    // Our windows take drops again (each as it did; one gone meanwhile is skipped).
    void restore();
    bool taken() const { return !taken_.empty(); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Taken {
        xcb_window_t window;
        xcb_atom_t type;
        std::uint8_t format;
        std::vector<std::uint8_t> value;
    };

    void dragMoved(xcb_window_t target, xcb_window_t source, std::int16_t rootX, std::int16_t rootY);
    void takeFrom(xcb_window_t window);
    bool pointerIn(xcb_window_t window) const;
    bool ours(xcb_window_t window) const { return (window & ~idMask_) == idBase_; }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::uint32_t idMask_;
    std::uint32_t idBase_;
    xcb_atom_t aware_ = XCB_ATOM_NONE;
    xcb_atom_t position_ = XCB_ATOM_NONE;
    std::vector<Taken> taken_;
    // The pointer may leave the client before the drag ever reached it (then its program says
    // nothing until the drag ends): while ours are taken, where the pointer is, is looked at.
    xcb_window_t around_ = XCB_NONE;
    QTimer pointerWatch_;
};

} // namespace vl::x11
