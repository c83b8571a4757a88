// WorldLocal<T>: a value that each world has its own of, reached under one name. Declared
// where a static would be (`static inline WorldLocal<int> holderValue{0};`), it reads and
// writes the value of the world current on the calling thread (SceneTree::current()), made
// from the initial value the first time that world asks. A world starts with every value
// fresh and its values die with it, so two worlds on two threads, or one after another on one
// thread, never see each other's. A thread with no world has values of its own, kept until
// the thread ends. The cost of a read: a thread-local load, a bounds check and two loads.
//
// WorldRef<T> (WorldRef.hpp) is the same for a handle, with the handle's own interface.
#pragma once

#include "engine/core/SceneTree.hpp"

#include <cstddef>
#include <utility>

namespace ts {

template <class T> class WorldLocal {
public:
    WorldLocal() : id_(SceneTree::newLocalId()) {}
    explicit WorldLocal(T initial) : id_(SceneTree::newLocalId()), initial_(std::move(initial)) {}
    WorldLocal(const WorldLocal&) = delete;
    WorldLocal& operator=(const WorldLocal&) = delete;

    // This world's value.
    T& value() const {
        SceneTree* tree = SceneTree::current();
        return tree ? tree->local<T>(id_, initial_) : SceneTree::localOutside<T>(id_, initial_);
    }
    operator T&() const { return value(); }
    T* operator->() const { return &value(); }
    T& operator*() const { return value(); }
    WorldLocal& operator=(const T& v) {
        value() = v;
        return *this;
    }

private:
    std::size_t id_;
    T initial_{};
};

} // namespace ts
