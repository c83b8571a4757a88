// MadeOnce: a value made by a function the first time it is needed, on whichever thread asks
// first; a thread that asks while it is being made waits for that one. The function runs at
// most once. Header-only: a small template.
//
// The function must touch nothing that is main-thread only. What it throws reaches every get().
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>

namespace ts {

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

private:
    std::function<T()> make_;
    std::promise<std::shared_ptr<const T>> promise_;
    std::shared_future<std::shared_ptr<const T>> made_;
    std::atomic<bool> begun_{false};
};

} // namespace ts
