/*
 * Holds the process-wide blur service behind a mutex, starting with one that reports no blur and
 * refuses requests.
 */
#include "Platform/BlurBehind.h"

#include <mutex>

namespace vl {

namespace {

class NoBlurBehind final : public BlurBehind {
public:
    bool available() override { return false; }
    bool request(WindowNumber, const std::vector<QRect>&) override { return false; }
    bool clear(WindowNumber) override { return false; }
};

std::mutex blurMutex;
std::shared_ptr<BlurBehind>& installedBlur() {
    static std::shared_ptr<BlurBehind> blur = std::make_shared<NoBlurBehind>();
    return blur;
}

} // namespace

// The copy made under the lock shares ownership, so a caller's service outlives a later setShared.
std::shared_ptr<BlurBehind> BlurBehind::shared() {
    std::lock_guard lock(blurMutex);
    return installedBlur();
}

void BlurBehind::setShared(std::shared_ptr<BlurBehind> blur) {
    std::lock_guard lock(blurMutex);
    // The slot is never left null.
    installedBlur() = blur ? std::move(blur) : std::make_shared<NoBlurBehind>();
}

} // namespace vl
