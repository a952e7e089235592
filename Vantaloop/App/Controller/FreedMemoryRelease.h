#pragma once

#include <QObject>
#include <QTimer>

namespace vl {

// Hands the memory our closed windows freed back to the system. The C library keeps freed heap
// pages for later allocations, so what a settings or browser window held stayed resident after it
// closed; a moment after the last of our windows hides, the free pages are returned, on a worker.
class FreedMemoryRelease final : public QObject {
public:
    // Watches every window of the application from now on.
    FreedMemoryRelease();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer quiet_; // restarted by each window that hides: one release after a burst of closes
};

} // namespace vl
