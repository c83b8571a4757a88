// WorldRef<T>: a handle that each world has its own of (see WorldLocal.hpp), with the
// interface of Ref<T>: `static inline WorldRef<GamePlay> instance;` reads as the race
// controller of the calling thread's world, null in a world that has none.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/core/WorldLocal.hpp"

#include <cstddef>

namespace ts {

template <class T> class WorldRef {
public:
    WorldRef() = default;
    WorldRef(const WorldRef&) = delete;
    WorldRef& operator=(const WorldRef&) = delete;

    WorldRef& operator=(T* target) {
        ref_.value() = target;
        return *this;
    }
    WorldRef& operator=(const Ref<T>& target) {
        ref_.value() = target;
        return *this;
    }
    WorldRef& operator=(std::nullptr_t) {
        ref_.value() = nullptr;
        return *this;
    }

    T* get() const { return ref_.value().get(); }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return ref_.value().operator->(); }
    T& operator*() const { return *operator->(); }
    operator Ref<T>() const { return ref_.value(); }

    friend bool operator==(const WorldRef& a, const T* b) { return a.get() == b; }
    friend bool operator==(const WorldRef& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    WorldLocal<Ref<T>> ref_;
};

} // namespace ts
