#include "engine/core/Handle.hpp"

namespace ts {

namespace {

// This thread's table. Generations start at 1 and only grow, so 0 never names a live object.
thread_local std::vector<std::uint32_t> table;
thread_local std::vector<std::uint32_t> freeList;

} // namespace

std::vector<std::uint32_t>& Tracked::slots() { return table; }

std::vector<std::uint32_t>& Tracked::freeSlots() { return freeList; }

Tracked::Tracked() {
    auto& table = slots();
    auto& free = freeSlots();
    if (!free.empty()) {
        slot_ = free.back();
        free.pop_back();
        generation_ = table[slot_];
    } else {
        slot_ = std::uint32_t(table.size());
        generation_ = 1;
        table.push_back(generation_);
    }
}

Tracked::~Tracked() {
    auto& table = slots();
    // The next owner of the slot gets a new generation; a slot whose generation would wrap is
    // retired instead of reused.
    std::uint32_t next = table[slot_] + 1;
    if (next == 0) {
        table[slot_] = 0;
        return;
    }
    table[slot_] = next;
    freeSlots().push_back(slot_);
}

} // namespace ts
