#pragma once

#include "Platform/BlurBehind.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace vl::x11 {

class XConnection;

// The name of the window property that asks a compositor for blur behind the window: 32-bit
// cardinals, x, y, width and height per rectangle; empty for the whole window.
inline constexpr const char* blurBehindProperty = "_KDE_NET_WM_BLUR_BEHIND_REGION";

// What tells whether a compositor blurs: the root window's properties. Tests give a stub.
class BlurSupportReader {
public:
    virtual ~BlurSupportReader() = default;
    // A compositing manager owns _NET_WM_CM_S0.
    virtual bool compositorRunning() = 0;
    // The root window carries a property of that name (compositors that blur announce it so).
    virtual bool rootHasProperty(const char* name) = 0;
    // The atom names of the root's _NET_SUPPORTED list.
    virtual std::vector<QString> supportedNames() = 0;
};

// True when a compositor runs and announces the blur property, on the root or in _NET_SUPPORTED.
bool blurBehindOffered(BlurSupportReader& reader);

// The property's value for a region: x, y, width, height per non-empty rectangle.
std::vector<std::uint32_t> blurRegionValue(const std::vector<QRect>& region);

// Blur behind our windows through that property, on a connection of its own.
class X11BlurBehind final : public BlurBehind {
public:
    // nullptr without an X display.
    static std::shared_ptr<X11BlurBehind> open(const QByteArray& displayName = {});
    ~X11BlurBehind() override;

    bool available() override;
    bool request(WindowNumber window, const std::vector<QRect>& region) override;
    bool clear(WindowNumber window) override;

private:
    explicit X11BlurBehind(std::unique_ptr<XConnection> connection);
    std::unique_ptr<XConnection> connection_;
    std::unique_ptr<BlurSupportReader> reader_;
    // Asked again at most once a second: a compositor may come or go meanwhile.
    std::chrono::steady_clock::time_point checked_{};
    bool offered_ = false;
};

} // namespace vl::x11
