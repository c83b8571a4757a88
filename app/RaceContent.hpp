// RaceContent: how many levels and characters the race scene of the content holds, read from
// its file without building it, so that the command line can check --level and --character.
#pragma once

#include <string>

namespace ts {

class SceneManager;

class RaceContent {
public:
    // The race scene is scene 2 of the registry. False with a reason when it has no race
    // controller to count from.
    static bool count(const SceneManager& scenes, int& levels, int& characters, std::string& why);
};

} // namespace ts
