#include "engine/services/Share.hpp"

#include "engine/core/Log.hpp"

#include <cstdint>
#include <memory>

namespace ts {
namespace {

// Keeps the record bounded whatever shares in a loop.
constexpr std::size_t kMaxKept = 64;

} // namespace

void Share::share(std::string_view text, Done done) {
    if (requests_.size() >= kMaxKept) requests_.erase(requests_.begin());
    requests_.push_back({std::string(text), std::nullopt});
    const std::uint64_t number = next_++;
    // The record may have been trimmed by the time a late answer comes: it finds its request
    // by number, and is only passed on when it is gone.
    auto answer = [this, number, done = std::move(done), answered = std::make_shared<bool>(false)](Outcome outcome) {
        if (*answered) return;
        *answered = true;
        const std::uint64_t first = next_ - requests_.size();
        if (number >= first) requests_[std::size_t(number - first)].outcome = outcome;
        if (done) done(outcome);
    };
    if (text.size() > kMaxTextBytes) {
        Log::warningf("share: a text of ", text.size(), " bytes is not shared (at most ", kMaxTextBytes, ")");
        return answer(Outcome::failed);
    }
    if (!sharer_) {
        Log::infof("share: nothing to share with on this platform: ", text);
        return answer(Outcome::unavailable);
    }
    sharer_(requests_.back().text, answer);
}

} // namespace ts
