#pragma once
// A plain desktop window of another program under everything, on every workspace, as a file
// manager's desktop is: clicks outside our windows land on it rather than on the bare root, where
// the window manager's own menus would take them (and could run programs or end the session).
#include "Platform/X11/XConnection.h"

#include <QWidget>

namespace vl::driver {

class Backdrop {
public:
    explicit Backdrop(x11::XConnection& x);

private:
    QWidget window_;
};

} // namespace vl::driver
