#pragma once

#include "Platform/WindowSystem.h"

#include <QRect>

#include <memory>
#include <vector>

namespace vl {

// Asking the compositor to blur what lies behind one of our translucent windows. Only some
// compositors do; where none does, windows draw their material as a tint instead. Main thread.
class BlurBehind {
public:
    virtual ~BlurBehind() = default;

    // Whether a running compositor says it blurs behind windows that ask for it.
    virtual bool available() = 0;
    // Blur behind `window` inside `region` (the window's own pixels, top-left origin); an empty
    // region means the whole window. False when the request could not be made.
    virtual bool request(WindowNumber window, const std::vector<QRect>& region) = 0;
    // No blur behind the window any more.
    virtual bool clear(WindowNumber window) = 0;

    // Never null: without a desktop, one that offers nothing.
    static std::shared_ptr<BlurBehind> shared();
    static void setShared(std::shared_ptr<BlurBehind> blur);
};

} // namespace vl
