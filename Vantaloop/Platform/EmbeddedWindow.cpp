/*
 * Keeps one process-wide EmbeddedWindow in a function-local static, created on first use as an
 * object that refuses every request. Passing null to setShared puts such an object back, so
 * shared() never returns null.
 */
#include "Platform/EmbeddedWindow.h"

namespace vl {

namespace {

class NoEmbeddedWindow final : public EmbeddedWindow {
public:
    bool keepForEmbedder(WindowNumber) override { return false; }
    bool exists(WindowNumber) override { return false; }
};

std::shared_ptr<EmbeddedWindow>& installedEmbeddedWindow() {
    static std::shared_ptr<EmbeddedWindow> window = std::make_shared<NoEmbeddedWindow>();
    return window;
}

} // namespace

std::shared_ptr<EmbeddedWindow> EmbeddedWindow::shared() {
    return installedEmbeddedWindow();
}

void EmbeddedWindow::setShared(std::shared_ptr<EmbeddedWindow> window) {
    installedEmbeddedWindow() = window ? std::move(window) : std::make_shared<NoEmbeddedWindow>();
}

} // namespace vl
