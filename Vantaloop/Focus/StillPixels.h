#pragma once

#include <QImage>
#include <QSize>

#include <memory>

namespace vl {

// A still of the screen, held whole while it is drawn from and packed while it waits: windows
// and flat colour pack to about one percent of their size, a grainy photograph to three quarters.
// Copies share what they hold, so a still packed through one copy is packed for all of them.
class StillPixels {
public:
    StillPixels() = default;
    // A null image is a null still.
    StillPixels(QImage image); // not explicit: a still stands wherever its image would

    bool isNull() const { return !state_; }
    QSize size() const;
    // The picture, inflated on the calling thread when packed (the still stays packed).
    QImage image() const;
    // Packs the pixels for every copy; work for the worker, not the interface thread.
    void pack() const;
    bool isPacked() const;
    // What the pixels take while held as they are now.
    qsizetype heldBytes() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vl
