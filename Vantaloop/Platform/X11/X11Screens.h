#pragma once

#include "Platform/WindowSystem.h"

#include <QObject>

class QScreen;

#include <mutex>
#include <vector>

namespace vl::x11 {

// The screens as rectangles, primary first, copied from Qt's screen list on the main thread
// whenever it changes, so any thread can read them.
class X11Screens final : public QObject {
    Q_OBJECT
public:
    X11Screens();
    std::vector<ScreenRect> screens() const;

private:
    void refresh();
    void watch(QScreen* screen);

    mutable std::mutex mutex_;
    std::vector<ScreenRect> screens_;
};

} // namespace vl::x11
