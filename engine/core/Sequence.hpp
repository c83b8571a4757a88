// Sequence: a timed sequence, written as a C++20 coroutine.
//
//   Sequence GamePlay::CountDown() {
//       countText->setText("3");
//       co_await waitSeconds(1.f);   // scaled game time
//       co_await waitFrame();        // exactly one frame
//   }
//   ...  startSequence(CountDown());
//
// A Sequence does nothing until a component starts it; starting runs it at once up to its first
// wait. The component owns it from then on: the sequence ends with its last step, when the
// component is destroyed, or when the component's object is deactivated (disabling only the
// component does not end it). An ended sequence's frame is freed and never resumed.
// Member coroutines may use `this` freely for that reason; capture nothing that dies sooner.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>

namespace ts {

class Component;
class SequenceScheduler;

class Sequence {
public:
    struct promise_type {
        promise_type() { ++liveFrames_; }
        ~promise_type() { --liveFrames_; }
        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        SequenceScheduler* scheduler = nullptr;
        std::uint32_t id = 0;          // index of the running record in the scheduler
        std::uint32_t generation = 0;  // generation of that record
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    // A sequence that was never started is freed here.
    ~Sequence();

    // Hands the coroutine over to whoever runs it.
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }
    bool valid() const { return bool(handle_); }

    // Coroutine frames alive on this thread (a world's sequences live on its thread), for tests
    // that check frames are freed.
    static long liveFrames() { return liveFrames_; }

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_{};
    static inline thread_local long liveFrames_ = 0;
};

// co_await waitSeconds(s): resumes once s seconds of scaled game time have passed (step 5 of
// the frame). A wait of 0 or less resumes at the next frame, like waitFrame().
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// co_await waitFrame(): resumes in step 5 of the next frame.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// co_await waitUnscaledSeconds(s): like waitSeconds on the unscaled clock (real-time menus).
struct WaitUnscaledSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// A repeating wait that keeps its period, for a step repeated on a timer:
//
//   RepeatingWait every(0.07);
//   for (;;) { co_await every; ... }
//
// Each wait ends one period after the previous one was due, not one period after the frame it
// resumed in, so the remainder of each frame carries over: a 0.07 s loop ticks 857 times in
// 60 s at 60 frames a second (waitSeconds in that loop gives 720). The first wait ends one
// period after it began. co_await gives the number of periods that have passed: 1, or more
// when one frame covered several periods (the loop is resumed once, never made to catch up).
// Scaled game time; a period of 0 or less is taken as one clock unit. Keep it in the sequence.
class RepeatingWait {
public:
    explicit RepeatingWait(double seconds);
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    int await_resume() noexcept;

private:
    std::int64_t period_;
    std::int64_t due_ = 0;  // scaled clock units
    bool started_ = false;
    const SequenceScheduler* scheduler_ = nullptr;
};

inline WaitSeconds waitSeconds(double seconds) { return {seconds}; }
inline WaitFrame waitFrame() { return {}; }
inline WaitUnscaledSeconds waitUnscaledSeconds(double seconds) { return {seconds}; }

// Identifies a started sequence, to stop it early. Reads as not running once it ended.
struct SequenceId {
    std::uint32_t id = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
};

} // namespace ts
