// The terms the race and the timed mode play their levels by, for the rules' tests: a race opens
// only the level after the last one won and its pause mutes the sound; the timed mode does
// neither.
#pragma once

#include "core/RaceRules.hpp"

namespace ts::test {

inline constexpr RaceRules::Terms kRace{.nextOnlyToOpen = true, .pauseMutes = true};
inline constexpr RaceRules::Terms kTimed{.nextOnlyToOpen = false, .pauseMutes = false};

} // namespace ts::test
