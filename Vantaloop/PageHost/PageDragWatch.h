#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QDrag;

namespace vl::pagehost {

// Tells when a drag this process started has ended, however it ended (dropped here or elsewhere,
// Escape): the drag object goes when its drag is over. The engine makes its drag objects as
// children of its view and runs them at once; a new child is known to be a drag once its
// constructor has run: at the latest on the next turn of the event loop (the drag's own loop),
// or sooner when asked whether a drag is under way.
class PageDragWatch final : public QObject {
    Q_OBJECT
public:
    explicit PageDragWatch(std::function<void()> ended);
    ~PageDragWatch() override;

    // Whether a drag of this process is under way, from the moment its drag object was made.
    bool dragging();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The children made while a button was held, each looked at once.
    void lookAtNewChildren();

    std::function<void()> ended_;
    QList<QPointer<QObject>> newChildren_;
    bool dragging_ = false;
};

} // namespace vl::pagehost
