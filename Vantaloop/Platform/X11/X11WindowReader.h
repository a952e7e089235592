#pragma once

#include "Platform/WindowSystem.h"
#include "Platform/X11/XConnection.h"

#include <QString>

#include <optional>
#include <vector>

namespace vl::x11 {

// What one batch of reads tells about a client window.
struct ClientWindow {
    xcb_window_t window = 0;
    bool exists = false;
    std::optional<std::int32_t> pid;
    QString classInstance;
    QString className;
    QString gtkApplicationId;
    std::optional<QString> title;
    WindowType type = WindowType::Normal;
    bool above = false;
    bool hidden = false;
    bool fullScreen = false;
    bool maximized = false; // vertically or horizontally
    bool viewable = false;
    std::uint32_t desktop = 0xFFFFFFFF;
    double alpha = 1.0;
    QRectF frame; // root coordinates, decorations included
};

// Reads client windows' EWMH and ICCCM properties with pipelined requests: every request
// of a batch goes out before the first reply is read, so a batch costs one round trip.
class X11WindowReader {
public:
    enum class Detail { Identity, Full };

    explicit X11WindowReader(XConnection& connection);

    struct RootState {
        std::vector<xcb_window_t> clients;  // in the order they were mapped
        std::vector<xcb_window_t> stacking; // bottom to top
        xcb_window_t active = 0;
        std::uint32_t currentDesktop = 0;
        bool ok = false;
    };
    RootState readRoot();
    xcb_window_t readActiveWindow();
    std::uint32_t readCurrentDesktop();

    // Identity: pid, class, application id and type. Full: everything ClientWindow holds.
    std::vector<ClientWindow> read(const std::vector<xcb_window_t>& windows, Detail detail);
    // WM_PROTOCOLS lists WM_DELETE_WINDOW: the window can be asked to close.
    bool supportsDelete(xcb_window_t window);
    // Left, right, top, bottom decoration sizes.
    std::array<std::uint32_t, 4> frameExtents(xcb_window_t window);

    xcb_atom_t atom(const char* name) { return connection_.atom(name); }

private:
    // The first 32-bit value of a root window property; 0 when it is not set.
    std::uint32_t readRootValue(const char* name, xcb_atom_t type);
    void fillMissingPids(std::vector<ClientWindow>& clients);
    WindowType typeOf(const xcb_atom_t* atoms, int count) const;

    XConnection& connection_;
};

WindowInfo toWindowInfo(const ClientWindow& client, std::uint32_t currentDesktop, const QString& ownerName);

} // namespace vl::x11
