#pragma once

#include <QObject>
#include <QTimer>

namespace vl {

// Hands the memory our closed windows freed back to the system. The C library keeps freed heap
// pages for later allocations, so what a settings or browser window held stayed resident after it
// closed; a moment after the last of our windows hides, the free pages are returned, on a worker.
// Once no window of ours that takes input shows, the shared picture cache (icons, tiles, a style's
// pieces) is cut down to its most recently used pictures first: the pictures that closed windows
// drew would otherwise stay in it up to its whole limit.
class FreedMemoryRelease final : public QObject {
public:
    // What the picture cache keeps at rest, in kilobytes: the launcher, opened after a rest, draws
    // no slower for an emptied cache, so a few pictures are all it keeps.
    static constexpr int restingPictureCacheKB = 512;
    static constexpr int quietMs = 2000;

    // Watches every window of the application from now on.
    FreedMemoryRelease();
    // Releases done since the start.
    int releases() const { return releases_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release();

    QTimer quiet_; // restarted by each window that hides: one release after a burst of closes
    int releases_ = 0;
};

} // namespace vl
