// WorldSystem: a part of the engine that lives beside the scene tree of one world (the
// collision world, the audio mixer's view of the sources, ...). Components reach it through
// SceneTree::system<T>(), which makes it (with T(SceneTree&)) on first use; systems are kept in
// the order they were made and freed before the scene tree.
#pragma once

namespace ts {

class SceneTree;

class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // Step 2, once per physics step, after that step's onPhysicsStep hooks.
    virtual void physicsStep(float /*seconds*/) {}
    // Step 8, after the destroy queue was flushed (objects freed this frame are gone).
    virtual void endOfFrame() {}
    // Between frames, when the game goes to the background or comes back (AppLifecycle).
    virtual void appInBackground(bool /*inBackground*/) {}
};

} // namespace ts
