// SequenceScheduler: keeps every running timed sequence of a world and resumes them.
//
// A record per running sequence (slot + generation, like handles), a min-heap of second-waits
// keyed by wake time and start order, and a list of frame-waits. resumeDue() is step 5 of the
// frame: elapsed second-waits first, in wake order, then the frame-waits registered before
// this step began. A wait registered while resuming never fires in the same step.
#pragma once

#include "engine/core/Sequence.hpp"

#include <cstdint>
#include <vector>

namespace ts {

class Clock;
class Component;

class SequenceScheduler {
public:
    explicit SequenceScheduler(const Clock& clock) : clock_(clock) {}
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    // Takes the sequence, runs it up to its first wait and returns its id (not set when it
    // already finished in that first run).
    SequenceId start(Sequence sequence, Component* owner);
    // Ends the sequence now. Safe from inside the sequence itself: its frame is then freed
    // as soon as it next suspends.
    void stop(SequenceId id);
    void stopAll(Component* owner);
    // Frees every sequence (the world is going away).
    void clear();
    bool running(SequenceId id) const;

    void resumeDue();

    // Called by the awaiters.
    void waitUntil(const Sequence::Handle& h, std::int64_t wakeAt, bool unscaled);
    // Until the scaled clock reads `at` (in the next frame when that has passed already).
    void waitUntilTime(const Sequence::Handle& h, std::int64_t at);
    const Clock& clock() const { return clock_; }
    void waitNextFrame(const Sequence::Handle& h);

    std::size_t runningCount() const { return running_; }

private:
    struct Record {
        Sequence::Handle handle{};
        Component* owner = nullptr;
        std::uint32_t generation = 1;
        bool active = false;
        bool executing = false;
        bool cancelled = false;
    };
    struct TimedWait {
        std::int64_t wakeAt;
        std::uint64_t order;
        std::uint32_t id;
        std::uint32_t generation;
    };

    // Orders the heap earliest-first (std heaps are max-heaps), then by start order.
    struct Later {
        bool operator()(const TimedWait& a, const TimedWait& b) const {
            return a.wakeAt != b.wakeAt ? a.wakeAt > b.wakeAt : a.order > b.order;
        }
    };
    void resume(std::uint32_t id);
    void finish(std::uint32_t id);
    void resumeTimed(std::vector<TimedWait>& heap, std::int64_t now);
    bool current(std::uint32_t id, std::uint32_t generation) const {
        return id < records_.size() && records_[id].active && records_[id].generation == generation;
    }

    const Clock& clock_;
    std::vector<Record> records_;
    std::vector<std::uint32_t> free_;
    std::vector<TimedWait> timed_;
    std::vector<TimedWait> unscaledTimed_;
    std::vector<TimedWait> frameWaits_;
    std::vector<TimedWait> resumingFrame_;
    std::vector<TimedWait> due_;
    std::uint64_t order_ = 0;
    std::size_t running_ = 0;
};

} // namespace ts
