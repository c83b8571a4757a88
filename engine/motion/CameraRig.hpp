// CameraRig: the follow camera. It keeps each of its cameras easing towards an anchor that
// moves with the followed character, and turns it to look at that character.
//
// The followed character is target[characterIndex] (the game sets the index, or the rig reads
// it from the store), or the rig's own object when that entry is missing or gone.
// For camera i the rig makes, on creation, an anchor child object named `anchorName` (a rig
// with cameras must have one) followed by i in decimal, at the camera's place. Each frame
// (onAfterFrame, after the characters moved) it puts every anchor at the followed position plus
// that anchor's offset; moving an anchor (ChangePlayerCamPosition, or any code) sets a new
// offset from where it was put.
// With turnWithTarget the offset is kept in the character's heading (its yaw, not its pitch), so
// the camera swings round behind it on a turning track; otherwise it is kept in world axes.
// The cameras look at the character plus `lookOffset` (in the same axes), eased as they move:
// a point ahead of it puts the character low in the picture with the way ahead above it.
// On creation the rig reads the store key `characterIndexKey` (default 0) into characterIndex,
// when the key is not empty. The last rig created is `instance`.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/WorldRef.hpp"
#include "engine/scene/Schema.hpp"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace ts {

class Camera;

class CameraRig : public Component {
public:
    static inline WorldRef<CameraRig> instance;

    std::vector<Ref<SceneObject>> target;  // one per character index
    std::vector<Ref<Camera>> cameras;
    std::string anchorName;         // the anchors' names, before the camera's number
    std::string characterIndexKey;  // empty: the index is the game's to set
    int characterIndex = 0;         // which target is followed
    // Time constant of the easing, seconds: each frame the camera closes 1 - e^(-dt/smoothing)
    // of its gap to the anchor (about 63% in `smoothing` seconds). 0 puts it on the anchor.
    float smoothing = 0.2f;
    bool turnWithTarget = false;
    glm::vec3 lookOffset{0.f};

    static void describe(Schema<CameraRig>& s);
    void validate(Validation& v) const;

    void onCreate() override;
    void onAfterFrame() override;

    // Moves anchor 0 (the object named anchorName + "0") to ttp's position and rotation; the
    // camera keeps that offset from then on.
    void ChangePlayerCamPosition(SceneObject* ttp);
    // Stops following: the cameras stay where they are until target is filled again.
    void ClearTargets();

    SceneObject& followed() const;
    // The anchor of camera i, or null.
    SceneObject* anchor(std::size_t i) const;

private:
    struct Anchor {
        Ref<SceneObject> object;
        glm::vec3 offset{0.f};       // from the followed position, in world or heading axes
        glm::vec3 placedLocal{0.f};  // local position we left it at, to see if it was moved
    };
    void takeOffsets(SceneObject& from);
    // World axes of the offsets while following `who`: its yaw with turnWithTarget, else none.
    glm::quat axes(const SceneObject& who) const;
    void takeOffset(Anchor& a, const SceneObject& from);

    std::vector<Anchor> anchors_;
    glm::vec3 looking_{0.f};  // the eased point the cameras look at
    bool lookingSet_ = false;
    bool stopped_ = false;
};

} // namespace ts
