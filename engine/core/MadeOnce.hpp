// MadeOnce: a value made by a function the first time it is needed, on whichever thread asks
// first; a thread that asks while it is being made waits for that one. The function runs at
// most once. Header-only: a small template.
//
// The function must touch nothing that is main-thread only. What it throws reaches every get().
#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <system_error>
#include <vector>

namespace ts {

// The one switch for the engine's background threads (media made ahead, the sound device
// opened aside): off in a web build without threads, where each is then done on the main
// thread when first needed.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kBackgroundThreads = false;
#else
inline constexpr bool kBackgroundThreads = true;
#endif

template <class T> class MadeOnce {
public:
    explicit MadeOnce(std::function<T()> make) : make_(std::move(make)), made_(promise_.get_future().share()) {}
    MadeOnce(const MadeOnce&) = delete;
    MadeOnce& operator=(const MadeOnce&) = delete;

    // The value: made now on this thread if nobody has begun it, else waited for.
    std::shared_ptr<const T> get() {
        makeUnlessBegun();
        return made_.get();
    }
    // Makes it on this thread if nobody has begun it; returns at once when somebody has.
    void makeUnlessBegun() {
        if (begun_.exchange(true)) return;
        try {
            promise_.set_value(std::make_shared<const T>(make_()));
        } catch (...) {
            promise_.set_exception(std::current_exception());
        }
    }
    bool begun() const { return begun_.load(); }
    // Whether it is made (get() gives it at once).
    bool made() const { return made_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

private:
    std::function<T()> make_;
    std::promise<std::shared_ptr<const T>> promise_;
    std::shared_future<std::shared_ptr<const T>> made_;
    std::atomic<bool> begun_{false};
};

// The value a library entry holds: taken from its maker the first time (made now if nobody has
// begun it), after which the maker is let go.
template <class T>
std::shared_ptr<const T> takeMade(std::shared_ptr<const T>& value, std::shared_ptr<MadeOnce<T>>& making) {
    if (!value && making) {
        value = making->get();
        making.reset();
    }
    return value;
}

// Forgets the threads that have ended, so a list of them kept for a stop does not grow.
inline void dropFinished(std::vector<std::future<void>>& threads) {
    std::erase_if(threads, [](const std::future<void>& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
}

// Makes each of `todo` not begun yet, one after another, on one thread of its own, until `stop`
// is set (it ends after the one in hand). An empty future where no thread starts (they are then
// made on first use). One thread, not one each: what making leaves in memory for a moment is
// never there for all at once.
template <class T>
std::future<void> makeInTurn(std::vector<std::shared_ptr<MadeOnce<T>>> todo, std::shared_ptr<std::atomic<bool>> stop) {
    // A build without threads may still hand out a future whose task never runs.
    if constexpr (!kBackgroundThreads) return {};
    try {
        return std::async(std::launch::async, [todo = std::move(todo), stop = std::move(stop)]() mutable {
            // Let go of them when done: the future keeps this function's captures.
            const auto list = std::move(todo);
            for (const auto& making : list) {
                if (stop->load()) return;
                making->makeUnlessBegun();
            }
        });
    } catch (const std::system_error&) {
        return {};
    }
}

} // namespace ts
