/*
 * Hands records to a worker thread through one pending slot guarded by a mutex. save() fills the
 * slot and posts a drain only when none is under way; flush() waits for the drain to end.
 */
#include "Slide/SlideRecordWriter.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace vl {

struct SlideRecordWriter::State {
    struct Record {
        QString path;
        std::vector<SlideRecordFile::Entry> entries;
    };
    explicit State(Write w) : write(std::move(w)) {}

    const Write write;
    std::mutex mutex;
    std::condition_variable written;
    std::optional<Record> pending;
    bool working = false; // a task is queued or writing

    // Writes what is pending until nothing is.
    void drain() {
        std::unique_lock lock(mutex);
        while (pending) {
            const Record record = std::move(*pending);
            pending.reset();
            // Unlocked during the write so that save() can refill the slot; the loop then finds
            // the newer record.
            lock.unlock();
            write(record.path, record.entries);
            lock.lock();
        }
        // Cleared under the lock that saw the slot empty, so a save() is either picked up by the
        // loop or posts a new task.
        working = false;
        written.notify_all();
    }
};

SlideRecordWriter::SlideRecordWriter(Write write) : state_(std::make_shared<State>(std::move(write))) {}

SlideRecordWriter::~SlideRecordWriter() {
    flush();
}

void SlideRecordWriter::save(const QString& path, std::vector<SlideRecordFile::Entry> entries) {
    std::lock_guard lock(state_->mutex);
    state_->pending = State::Record{path, std::move(entries)};
    if (state_->working) return; // the running task takes it
    state_->working = true;
    // The task shares ownership of the state, which therefore lasts as long as drain() needs it.
    thread_.post([state = state_] { state->drain(); });
}

bool SlideRecordWriter::flush(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    return state_->written.wait_for(lock, timeout, [this] { return !state_->working; });
}

} // namespace vl
