// RaceContent: what a scene of the content plays, read from its file without building it, so
// that the command line can check --level, --character and --drive against the scene it starts:
// the race (its levels and characters), the timed mode (its levels), or neither.
#pragma once

#include <string>

namespace ts {

class SceneManager;

class RaceContent {
public:
    // The race's scene in the registry: the command line, the race driver and the balance run
    // find it by this name.
    static constexpr const char* kSceneName = "Race";

    enum class Plays { Neither, Race, Timed };
    struct Scene {
        Plays plays = Plays::Neither;
        int levels = 0;      // the race's levels, or the timed mode's
        int characters = 0;  // the race's characters (0 in the timed mode)
    };

    // The scene file at `path` (as the scene loader finds it). False with a reason when it cannot
    // be read; a scene with neither controller reads as Plays::Neither.
    static bool read(const std::string& path, Scene& scene, std::string& why);
    // From the race scene (kSceneName). False with a reason when it has no race controller to
    // count from.
    static bool count(const SceneManager& scenes, int& levels, int& characters, std::string& why);
};

} // namespace ts
