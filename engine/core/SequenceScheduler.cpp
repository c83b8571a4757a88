#include "engine/core/SequenceScheduler.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Log.hpp"

#include <algorithm>
#include <limits>

namespace ts {
namespace {

SequenceScheduler& schedulerOf(const Sequence::Handle& h) { return *h.promise().scheduler; }

} // namespace

void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::errorf("a timed sequence ended with an exception: ", e.what());
    } catch (...) {
        Log::error("a timed sequence ended with an unknown exception");
    }
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Sequence::Handle h) const {
    SequenceScheduler& s = schedulerOf(h);
    if (seconds <= 0.0) {
        s.waitNextFrame(h);
        return;
    }
    s.waitUntil(h, Clock::toUnits(seconds), false);
}

void WaitUnscaledSeconds::await_suspend(Sequence::Handle h) const {
    SequenceScheduler& s = schedulerOf(h);
    if (seconds <= 0.0) {
        s.waitNextFrame(h);
        return;
    }
    s.waitUntil(h, Clock::toUnits(seconds), true);
}

void WaitFrame::await_suspend(Sequence::Handle h) const { schedulerOf(h).waitNextFrame(h); }

RepeatingWait::RepeatingWait(double seconds) : period_(std::max<std::int64_t>(1, Clock::toUnits(seconds))) {}

void RepeatingWait::await_suspend(Sequence::Handle h) {
    SequenceScheduler& s = schedulerOf(h);
    scheduler_ = &s;
    if (!started_) {
        started_ = true;
        due_ = s.clock().now();
    }
    due_ += period_;
    s.waitUntilTime(h, due_);
}

int RepeatingWait::await_resume() noexcept {
    if (!scheduler_) return 1;
    const std::int64_t now = scheduler_->clock().now();
    if (now < due_) return 1;  // not reached: the wait ends at due_ or later
    // Periods that ended by now; the last of them is where the next one starts.
    const std::int64_t passed = (now - due_) / period_;
    due_ += passed * period_;
    return int(std::min<std::int64_t>(passed + 1, std::numeric_limits<int>::max()));
}

SequenceScheduler::~SequenceScheduler() { clear(); }

void SequenceScheduler::clear() {
    for (std::uint32_t id = 0; id < records_.size(); ++id)
        if (records_[id].active) finish(id);
    timed_.clear();
    unscaledTimed_.clear();
    frameWaits_.clear();
}

SequenceId SequenceScheduler::start(Sequence sequence, Component* owner) {
    Sequence::Handle h = sequence.release();
    if (!h) return {};
    std::uint32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = std::uint32_t(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[id];
    r.handle = h;
    r.owner = owner;
    r.active = true;
    r.executing = false;
    r.cancelled = false;
    h.promise().scheduler = this;
    h.promise().id = id;
    h.promise().generation = r.generation;
    ++running_;
    SequenceId result{id, r.generation};
    resume(id);
    return running(result) ? result : SequenceId{};
}

bool SequenceScheduler::running(SequenceId sid) const { return sid && current(sid.id, sid.generation); }

void SequenceScheduler::stop(SequenceId sid) {
    if (!running(sid)) return;
    Record& r = records_[sid.id];
    if (r.executing) {
        r.cancelled = true;  // freed by resume() once the sequence suspends
        return;
    }
    finish(sid.id);
}

void SequenceScheduler::stopAll(Component* owner) {
    for (std::uint32_t id = 0; id < records_.size(); ++id) {
        Record& r = records_[id];
        if (!r.active || r.owner != owner) continue;
        if (r.executing)
            r.cancelled = true;
        else
            finish(id);
    }
}

void SequenceScheduler::resume(std::uint32_t id) {
    // The record vector may grow while the sequence runs (it can start others): index again.
    records_[id].executing = true;
    Sequence::Handle h = records_[id].handle;
    h.resume();
    Record& r = records_[id];
    r.executing = false;
    if (r.cancelled || h.done()) finish(id);
}

void SequenceScheduler::finish(std::uint32_t id) {
    Record& r = records_[id];
    if (r.handle) r.handle.destroy();
    r.handle = {};
    r.owner = nullptr;
    r.active = false;
    r.cancelled = false;
    // Waits still queued for this record are skipped: their generation no longer matches.
    if (++r.generation == 0) r.generation = 1;
    free_.push_back(id);
    --running_;
}

void SequenceScheduler::waitUntil(const Sequence::Handle& h, std::int64_t delay, bool unscaled) {
    const auto& p = h.promise();
    auto& heap = unscaled ? unscaledTimed_ : timed_;
    std::int64_t now = unscaled ? clock_.unscaledNow() : clock_.now();
    heap.push_back({now + delay, order_++, p.id, p.generation});
    std::push_heap(heap.begin(), heap.end(), Later{});
}

void SequenceScheduler::waitUntilTime(const Sequence::Handle& h, std::int64_t at) {
    const auto& p = h.promise();
    timed_.push_back({std::max(at, clock_.now() + 1), order_++, p.id, p.generation});
    std::push_heap(timed_.begin(), timed_.end(), Later{});
}

void SequenceScheduler::waitNextFrame(const Sequence::Handle& h) {
    const auto& p = h.promise();
    // wakeAt holds the frame of the wait: it resumes in a later frame, never the same one.
    frameWaits_.push_back({std::int64_t(clock_.frameCount()), order_++, p.id, p.generation});
}

void SequenceScheduler::resumeTimed(std::vector<TimedWait>& heap, std::int64_t now) {
    // Entries pushed while resuming lie strictly in the future (delays are positive), so the
    // due set is fixed before anything resumes. A few due: pop them one by one. Many (a crowd
    // of sequences waking together): take them out in one pass and sort, which is far cheaper
    // than thousands of heap pops.
    constexpr int kPops = 32;
    due_.clear();
    for (int i = 0; i < kPops && !heap.empty() && heap.front().wakeAt <= now; ++i) {
        std::pop_heap(heap.begin(), heap.end(), Later{});
        due_.push_back(heap.back());
        heap.pop_back();
    }
    if (!heap.empty() && heap.front().wakeAt <= now) {
        auto firstDue = std::partition(heap.begin(), heap.end(), [now](const TimedWait& w) { return w.wakeAt > now; });
        std::size_t popped = due_.size();
        due_.insert(due_.end(), firstDue, heap.end());
        heap.erase(firstDue, heap.end());
        std::make_heap(heap.begin(), heap.end(), Later{});
        std::sort(due_.begin() + std::ptrdiff_t(popped), due_.end(),
                  [](const TimedWait& a, const TimedWait& b) { return Later{}(b, a); });
    }
    for (std::size_t i = 0; i < due_.size(); ++i) {
        const TimedWait w = due_[i];
        if (current(w.id, w.generation)) resume(w.id);
    }
}

void SequenceScheduler::resumeDue() {
    resumeTimed(timed_, clock_.now());
    resumeTimed(unscaledTimed_, clock_.unscaledNow());
    // Frame-waits registered from here on belong to the next frame.
    resumingFrame_.clear();
    resumingFrame_.swap(frameWaits_);
    const auto frame = std::int64_t(clock_.frameCount());
    for (const TimedWait& w : resumingFrame_) {
        if (!current(w.id, w.generation)) continue;
        if (w.wakeAt < frame)
            resume(w.id);
        else
            frameWaits_.push_back(w);
    }
}

} // namespace ts
