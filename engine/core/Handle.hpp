// Handles: references that read as not set once their target is gone.
//
// Every scene object and component is Tracked: it owns a slot in its thread's table, and the
// slot's generation changes when the target is deleted. A Ref<T> keeps the slot, the
// generation and the raw pointer; it hands out the pointer only while the generations agree,
// so a Ref held anywhere (a field, a world's singleton, a test) reads as null after the target
// was destroyed, even when the slot has been reused.
//
// One table per thread, not per world: a component is made before it knows its world (the
// loader builds it detached), and everything that holds a Ref to it (its world's fields,
// sequences, events and world-locals) lives on the thread that runs that world. So a world
// and its objects are made, run and freed on one thread, and a Ref is read only there.
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace ts {

class Tracked {
public:
    Tracked();
    virtual ~Tracked();
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

    std::uint32_t slot() const { return slot_; }
    std::uint32_t generation() const { return generation_; }

    // True while an object with this slot and generation exists.
    static bool alive(std::uint32_t slot, std::uint32_t generation) {
        const auto& table = slots();
        return slot < table.size() && table[slot] == generation;
    }

private:
    static std::vector<std::uint32_t>& slots();
    static std::vector<std::uint32_t>& freeSlots();

    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { assign(target); }
    Ref(T& target) { assign(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        assign(other.get());
    }

    Ref& operator=(T* target) {
        assign(target);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        assign(nullptr);
        return *this;
    }

    T* get() const { return ptr_ && Tracked::alive(slot_, generation_) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "use of a reference whose target is not set");
        return p;
    }
    T& operator*() const { return *operator->(); }

    // Identity of the target, also after it is gone (for maps during copies).
    T* raw() const { return ptr_; }
    void reset() { assign(nullptr); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    void assign(T* target) {
        ptr_ = target;
        if (target) {
            const Tracked* t = target;
            slot_ = t->slot();
            generation_ = t->generation();
        } else {
            slot_ = 0;
            generation_ = 0;
        }
    }

    T* ptr_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

} // namespace ts
