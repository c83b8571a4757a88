// Animator: plays the clips of one code-defined controller (see AnimatorController.hpp) on its
// object and the named parts below it, chosen by bool flags the game sets.
//
// Clip time runs in onFrame with scaled frame time times `speed`; a disabled animator holds its
// pose. A clip's pose is an offset: each frame the animator takes back the offset it applied
// last frame and applies the new one, so something else may move the same object (a mover
// that translates it, say). Something that sets the rotation outright each frame wins over the
// clip's rotation: put such a mover on a parent of the animated figure.
// Flags the controller does not have are logged once per flag name per animator and ignored.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/motion/AnimatorController.hpp"
#include "engine/scene/Schema.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class Animator : public Component {
public:
    std::string controller;  // the name of a controller the game added
    float speed = 1.f;       // clip time per second of game time; 0 or less holds the clip
    glm::vec3 slideOffset{0.f};  // for a controller that slides: where its clips slide to, from its own place

    static void describe(Schema<Animator>& s);
    void validate(Validation& v) const;

    void onFrame() override;

    // Switches the clip at once when the combination of flags asks for another one; the pose
    // follows on the next frames.
    void setBool(std::string_view flag, bool value);
    bool getBool(std::string_view flag) const;

    // Name of the clip playing; empty when `controller` names no known controller.
    const std::string& currentClip() const;
    // Seconds of clip time since the clip started.
    double clipTime() const { return time_; }

private:
    // Picks up `controller` when it changed, starting over from the controller's defaults;
    // false when it names no controller.
    bool resolve();
    // The controller `controller` names, resolved or not.
    const AnimatorController* current() const;
    bool upToDate() const { return resolved_ && resolvedName_ == controller; }
    // Index of the flag, or -1 after logging it (once per name) as unknown.
    int flagIndex(const AnimatorController* c, std::string_view flag) const;
    void chooseClip();
    void applyPose();

    struct Part {
        Ref<SceneObject> object;
        PartPose applied;           // offset in place now
        glm::quat written{1.f, 0.f, 0.f, 0.f};  // local rotation we left, to see if another set it
    };

    const AnimatorController* ctrl_ = nullptr;
    std::string resolvedName_;
    bool resolved_ = false;
    std::vector<Part> parts_;
    mutable std::vector<std::string> warned_;
    std::uint32_t flags_ = 0;
    int clip_ = 0;
    double time_ = 0.0;
    float blend_ = 1.f;  // 0 at a clip change, 1 once the new clip holds alone
    std::vector<PartPose> from_, pose_;
};

} // namespace ts
