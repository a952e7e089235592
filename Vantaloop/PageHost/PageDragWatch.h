#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QDrag;

namespace vl::pagehost {

// Tells when a drag this process started has ended, however it ended (dropped here or elsewhere,
// Escape): the drag object goes when its drag is over. The engine makes its drag objects as
// children of its view and runs them at once, so each new child is looked at on the next turn of
// the event loop (the drag's own loop), when it is known to be a drag.
class PageDragWatch final : public QObject {
    Q_OBJECT
public:
    explicit PageDragWatch(std::function<void()> ended);
    ~PageDragWatch() override;

    // Whether a drag of this process is under way (known from the turn after it started).
    bool dragging() const { return dragging_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> ended_;
    bool dragging_ = false;
};

} // namespace vl::pagehost
