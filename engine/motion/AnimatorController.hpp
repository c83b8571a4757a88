// AnimatorController: an animation controller written in code, and the process-wide list of
// them that Animators name. The game adds its own (add()) at start-up, before any scene naming
// them loads or is validated; the engine has none of its own.
//
// A controller names the bool flags an Animator may set, the parts of the figure its clips
// move ("" is the animator's own object, other names are objects below it, found by name at any
// depth), its clips, and which clip plays for which combination of flags. A clip is a
// procedural pose: for a clip time in seconds it writes an offset for every part, applied on
// top of the part's own placement. Controllers live for the whole run; callers keep pointers.
// Main thread only.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class Animator;

// Offset of one part from where it would stand without animation (its own local space).
struct PartPose {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
};

struct AnimationClip {
    std::string name;
    // Writes one PartPose per controller part, for clip time t (seconds, from 0).
    void (*pose)(const Animator& animator, double t, PartPose* parts);
};

struct AnimatorController {
    std::string name;
    std::vector<std::string> flags;  // bit i of a flag set is flags[i]
    std::vector<std::string> parts;
    std::vector<AnimationClip> clips;
    // The clip index for a set of flags.
    int (*choose)(std::uint32_t flagBits);
    // How long a change of clip takes to blend from the old pose to the new one.
    float blendSeconds = 0.f;
    // Its clips move the figure by the animator's slideOffset, so that offset may not be 0.
    bool slides = false;

    // Index of a flag, or -1.
    int flagIndex(std::string_view flag) const;

    // Adds a controller; one of the same name is replaced for animators that resolve from now
    // on (those playing the old one keep it).
    static void add(AnimatorController controller);
    // The controller added last under this name; null when none was.
    static const AnimatorController* find(std::string_view name);
    // Every name added, in the order first added.
    static std::vector<std::string> names();
};

} // namespace ts
