/*
 * Keeps the installed WindowShape in one slot, made on first use with a shape that refuses each
 * request. Setting null puts such a one back, so callers need no null check, only the returned
 * false.
 */
#include "Platform/WindowShape.h"

namespace vl {

namespace {

class NoWindowShape final : public WindowShape {
public:
    bool setShape(WindowNumber, const std::vector<QRect>&) override { return false; }
    bool addToShape(WindowNumber, const std::vector<QRect>&) override { return false; }
};

std::shared_ptr<WindowShape>& installedShape() {
    static std::shared_ptr<WindowShape> shape = std::make_shared<NoWindowShape>();
    return shape;
}

} // namespace

std::shared_ptr<WindowShape> WindowShape::shared() {
    return installedShape();
}

void WindowShape::setShared(std::shared_ptr<WindowShape> shape) {
    installedShape() = shape ? std::move(shape) : std::make_shared<NoWindowShape>();
}

} // namespace vl
