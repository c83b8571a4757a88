/*
 * Logs and records the engine's messages to the player, and tells from the unscaled clock whether
 * the newest is still due.
 */
#include "engine/services/Notices.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/Log.hpp"

namespace ts {
namespace {

// Keeps the record bounded whatever shows notices in a loop.
constexpr std::size_t kMaxKept = 64;

} // namespace

void Notices::show(std::string_view text) {
    Log::infof("notice: ", text);
    if (shown_.size() >= kMaxKept) shown_.erase(shown_.begin());
    shown_.push_back({std::string(text), clock_.frameCount(), clock_.unscaledNow() + Clock::toUnits(kShownSeconds)});
}

void Notices::showOnce(std::string_view text) {
    // Looked up in once_, not shown_, which drops its oldest entries and would let a text repeat.
    for (const std::string& t : once_)
        if (t == text) return;
    if (once_.size() < kMaxKept) once_.emplace_back(text);
    show(text);
}

const std::string* Notices::current() const {
    // Each notice lasts equally long, so once the newest has run out, no older one is due.
    if (shown_.empty() || shown_.back().untilUnits <= clock_.unscaledNow()) return nullptr;
    return &shown_.back().text;
}

bool Notices::wasShown(std::string_view text) const {
    for (const Shown& s : shown_)
        if (s.text == text) return true;
    return false;
}

} // namespace ts
