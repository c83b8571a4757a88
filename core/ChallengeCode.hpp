// ChallengeCode: a friend's run as it comes from outside (a link's "#ghost=CODE", the desktop's
// --ghost CODE) and as the complete panel sends it. A code is read as hostile: it must decode
// (RunRecord::fromCode: version, checksum, length, fields), be a win of the race or the timed
// mode, name a level and a runner this game's content has, and be of this content; anything
// else is refused with a reason and nothing is kept.
#pragma once

#include "core/RunRecord.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ts {

class ChallengeCode {
public:
    // What the content holds, counted from its scenes: a code naming anything past these is
    // refused.
    struct Content {
        int raceLevels = 0;
        int timedLevels = 0;
        int runners = 0;
        // The content fingerprints of the race's and the timed mode's scenes; a run of the other
        // content is refused. Unset: not compared (the caller checks it another way).
        std::optional<std::uint32_t> raceContent;
        std::optional<std::uint32_t> timedContent;
    };

    // The page's and the desktop's part of a link before the code.
    static constexpr std::string_view kLinkKey = "#ghost=";

    // False with `why`, and `out` untouched, for any code but a friend's run of this content.
    static bool read(std::string_view code, const Content& content, RunRecord& out, std::string& why);

    // True when the run was made from the same content as this game's (its mode's fingerprint,
    // when `content` has one).
    static bool checkFingerprint(const RunRecord& run, const Content& content);

    // What the complete panel shares: `pageAddress` + "#ghost=" + the code, or the code alone
    // when no page address is known. A fragment already on the address is dropped.
    static std::string link(std::string_view pageAddress, const RunRecord& run);
};

} // namespace ts
