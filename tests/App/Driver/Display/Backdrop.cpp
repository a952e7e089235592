#include "Backdrop.h"

#include "support/XTestInput.h"

namespace vl::driver {

Backdrop::Backdrop(x11::XConnection& x) {
    window_.setAttribute(Qt::WA_X11NetWmWindowTypeDesktop);
    window_.setWindowTitle(QStringLiteral("driver backdrop"));
    window_.setStyleSheet(QStringLiteral("background: #204060"));
    // Qt's geometry is in its own units, which differ from the server's on a scaled desktop.
    const QRect screen = test::rootRect(x);
    const qreal ratio = window_.devicePixelRatioF();
    window_.setGeometry(QRect(screen.topLeft(), screen.size() / ratio));
    window_.winId();
    const uint32_t everyWorkspace = 0xFFFFFFFF;
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, xcb_window_t(window_.winId()),
                        x.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &everyWorkspace);
    x.flush();
    window_.show();
    test::spinUntil([&] { return window_.isVisible(); }, 2000);
}

} // namespace vl::driver
