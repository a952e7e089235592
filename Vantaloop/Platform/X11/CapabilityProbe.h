#pragma once

#include "Platform/CapabilityProbe.h"

#include <QByteArray>

#include <memory>

namespace vl::x11 {

// Asks the X server what the features need: the display itself (not a Wayland session),
// XInput 2.2+, XTest and an EWMH window manager (_NET_SUPPORTING_WM_CHECK on the root
// window naming a child that names itself). Keeps one connection and reopens it when lost.
class X11CapabilityProbe final : public CapabilityProbe {
public:
    // An empty name means $DISPLAY.
    explicit X11CapabilityProbe(QByteArray displayName = {});
    ~X11CapabilityProbe() override;

    Capabilities probe() override;

private:
    struct Connection;
    QByteArray displayName_;
    std::unique_ptr<Connection> connection_;
};

// Installs the X11 probe as the shared one.
void installCapabilityProbe();

} // namespace vl::x11
