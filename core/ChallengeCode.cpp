/*
 * Vets a challenge code against the levels and runners this game has, and builds the link that
 * carries one. The run is decoded into a local and moved to the caller only after the last check,
 * so a refused code leaves `out` untouched.
 */
#include "core/ChallengeCode.hpp"

namespace ts {

bool ChallengeCode::read(std::string_view code, const Content& content, RunRecord& out, std::string& why) {
    RunRecord run;
    if (code.empty()) return why = "the code is empty", false;
    if (!RunRecord::fromCode(code, run, why)) return false;
    if (!run.won) return why = "the run is not a win, so there is nothing to beat", false;
    const int levels = run.mode == RunRecord::Mode::timed ? content.timedLevels : content.raceLevels;
    const char* mode = run.mode == RunRecord::Mode::timed ? "the timed mode" : "the race";
    // Levels count from 0 but the message from 1: with 40 levels, index 40 is refused as level 41
    // of 1 to 40.
    if (run.level < 0 || run.level >= levels)
        return why = "the run is of level " + std::to_string(run.level + 1) + ", and " + mode + " has levels 1 to " +
                     std::to_string(levels),
               false;
    if (run.runner < 0 || run.runner >= content.runners)
        return why = "the run is of runner " + std::to_string(run.runner) + ", and the game has runners 0 to " +
                     std::to_string(content.runners - 1),
               false;
    if (!checkFingerprint(run, content)) return why = "the run was made from other levels than this game's", false;
    out = std::move(run);
    return true;
}

bool ChallengeCode::checkFingerprint(const RunRecord& run, const Content& content) {
    const std::optional<std::uint32_t>& ours = run.mode == RunRecord::Mode::timed ? content.timedContent : content.raceContent;
    // With no fingerprint of our own for the mode, any run passes.
    return !ours || *ours == run.content;
}

std::string ChallengeCode::link(std::string_view pageAddress, const RunRecord& run) {
    const std::string code = run.toCode();
    if (pageAddress.empty()) return code;
    // Cuts an existing fragment; without a '#', find gives npos and substr keeps the whole
    // address.
    const std::string_view page = pageAddress.substr(0, pageAddress.find('#'));
    return std::string(page) + std::string(kLinkKey) + code;
}

} // namespace ts
