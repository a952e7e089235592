#pragma once

#include "Base/WorkerThread.h"
#include "Slide/SlideRecordFile.h"

#include <chrono>
#include <functional>
#include <memory>

namespace vl {

// Writes the slide record on a thread of its own, so that a slow disk never holds up a slide.
// Records are written in the order saved, and of several waiting only the newest; each write
// replaces the file whole (see SlideRecordFile::write), so a kill at any moment leaves the
// previous record or the new one, never a part of one.
class SlideRecordWriter {
public:
    using Write = std::function<void(const QString& path, const std::vector<SlideRecordFile::Entry>&)>;

    explicit SlideRecordWriter(Write write = SlideRecordFile::write);
    // Waits for the newest record as flush() does.
    ~SlideRecordWriter();
    SlideRecordWriter(const SlideRecordWriter&) = delete;
    SlideRecordWriter& operator=(const SlideRecordWriter&) = delete;

    void save(const QString& path, std::vector<SlideRecordFile::Entry> entries);
    // Returns true once the newest record saved so far is written; false when that takes
    // longer than `timeout` (the write goes on).
    bool flush(std::chrono::milliseconds timeout = std::chrono::seconds(2));

private:
    struct State;
    std::shared_ptr<State> state_;
    WorkerThread thread_;
};

} // namespace vl
