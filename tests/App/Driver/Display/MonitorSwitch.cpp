/*
 * Changes the monitor layout on one call and puts it back on the next. The list saved before the
 * change also marks that a change is in force, so restore() does nothing while it is empty.
 */
#include "MonitorSwitch.h"

namespace vl::driver {

namespace {
const QString kLeftHalf = QStringLiteral("VL-LEFT"), kRightHalf = QStringLiteral("VL-RIGHT");
}

void MonitorSwitch::toggle() {
    if (!found_.empty()) {
        restore();
        return;
    }
    found_ = test::monitors();
    if (found_.size() >= 2) {
        test::deleteMonitor(found_.back().name);
    } else if (found_.size() == 1) {
        const QRect whole = found_.front().frame;
        QRect left = whole, right = whole;
        left.setWidth(whole.width() / 2);
        // QRect's right edge is inclusive: a 1920 wide screen at 0 splits into 0 to 959 and 960 to
        // 1919.
        right.setLeft(left.right() + 1);
        test::setMonitor(kLeftHalf, left, found_.front().output);
        test::setMonitor(kRightHalf, right, {});
    }
}

void MonitorSwitch::restore() {
    if (found_.empty()) return;
    if (found_.size() >= 2) {
        const test::Monitor& removed = found_.back();
        test::setMonitor(removed.name, removed.frame, removed.output);
    } else {
        // Without monitors of its own the server shows its output as one again.
        test::deleteMonitor(kRightHalf);
        test::deleteMonitor(kLeftHalf);
    }
    found_.clear();
}

} // namespace vl::driver
