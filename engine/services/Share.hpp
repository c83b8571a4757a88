// Share: hands a short text (a challenge link, or its code alone) to whatever the platform
// shares with: the browser's share sheet, else its clipboard; the desktop's clipboard. Headless
// there is nothing to share with: the request is recorded and reported as unavailable.
//
// The outcome may come later than the call (the browser's share sheet answers once the player
// has chosen), always between frames and at most once; a platform that lets go of the world
// drops the answers still to come. Every request is recorded with its outcome once known, so
// tests can see what was shared.
#pragma once

#include "engine/core/WorldSystem.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class SceneTree;

class Share : public WorldSystem {
public:
    enum class Outcome {
        shared,       // the share sheet took it
        copied,       // it is on the clipboard
        cancelled,    // the player closed the share sheet
        failed,       // the platform could not take it
        unavailable,  // nothing to share with here
    };
    using Done = std::function<void(Outcome)>;
    // Starts sharing `text` and calls `done` once, now or later between frames.
    using Sharer = std::function<void(const std::string& text, Done done)>;

    // Longer texts are refused (failed) without reaching the platform: a challenge link (a page
    // address of at most 2 kB and the longest code) stays well inside.
    static constexpr std::size_t kMaxTextBytes = 8192;

    struct Request {
        std::string text;
        std::optional<Outcome> outcome;  // empty while the platform has not answered
    };

    explicit Share(SceneTree&) {}

    void share(std::string_view text, Done done);
    const std::vector<Request>& requests() const { return requests_; }
    void setSharer(Sharer sharer) { sharer_ = std::move(sharer); }

private:
    std::vector<Request> requests_;
    Sharer sharer_;
    std::uint64_t next_ = 0;  // the number of the next request, across the record's trimming
};

} // namespace ts
