// The shipped scenes by their index in the build order, and how many frames a test lets a race of
// the shipped race scene run (two minutes of game time) before it stops waiting for the end panel.
#pragma once

namespace ts::test {

inline constexpr int kSplashScene = 0;
inline constexpr int kMenuScene = 1;
inline constexpr int kRaceScene = 2;

inline constexpr int kMaxFrames = 60 * 120;

} // namespace ts::test
