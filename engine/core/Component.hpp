// Component: a behaviour attached to a scene object.
//
// The world calls the hooks below in the frame order written at the top of World.hpp.
// A component receives hooks only while it is enabled, its object is active in the hierarchy
// and it is not marked for destruction. Hooks are public so that the world can tell at compile
// time which ones a type overrides (only those are called every frame); game code still never
// calls them itself.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/core/Sequence.hpp"

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace ts {

class SceneObject;
class SceneTree;
class Transform;
class World;
class Collider;
struct Collision;
struct TypeInfo;

namespace hook {
enum : std::uint32_t {
    Frame = 1u << 0,
    AfterFrame = 1u << 1,
    PhysicsStep = 1u << 2,
};
} // namespace hook

class Component : public Tracked {
public:
    Component() = default;
    ~Component() override;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    // The tree of its object, for the engine's layers below runtime; world() is the whole world,
    // for engine/runtime and the game (defined there; see SceneTree.hpp).
    SceneTree& tree() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    // Calls onEnable / onDisable at once when that changes whether the component runs.
    void setEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not marked for destruction.
    bool activeAndEnabled() const;
    bool markedForDestroy() const { return destroying_; }

    // The registered type (null for an unregistered test type) and its name.
    const TypeInfo* typeInfo() const { return type_; }
    std::string_view typeName() const;

    // Timed sequences owned by this component; see Sequence.hpp. A sequence can only start
    // while the component is active and enabled; otherwise it is dropped with a log line.
    SequenceId startSequence(Sequence sequence);
    void stopSequence(SequenceId id);
    void stopAllSequences();
    bool sequenceRunning(SequenceId id) const;

    // ---- Hooks, in the order the world calls them (see World.hpp) ----
    // Once, the first time the component runs (enabled on an active object), before onEnable.
    virtual void onCreate() {}
    // Each time the component starts running: after onCreate, on setEnabled(true), on activation.
    virtual void onEnable() {}
    // Each time it stops running: disabled, object deactivated, or just before onDestroy.
    virtual void onDisable() {}
    // Once, in step 3 of the first frame in which it runs, before its first onFrame.
    virtual void onFirstFrame() {}
    virtual void onFrame() {}
    virtual void onAfterFrame() {}
    // Once per physics step of 0.02 s of scaled game time, before the collision world updates.
    virtual void onPhysicsStep() {}
    virtual void onCollision(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    // A button on this object was clicked (step 1).
    virtual void onClick() {}
    // At the end of the frame in which the component or its object was destroyed, if it had
    // its onCreate.
    virtual void onDestroy() {}

    // Which per-frame hooks T overrides, found at compile time.
    template <class T> static constexpr std::uint32_t hookMaskOf() {
        std::uint32_t mask = 0;
        if constexpr (!std::is_same_v<decltype(&T::onFrame), void (Component::*)()>) mask |= hook::Frame;
        if constexpr (!std::is_same_v<decltype(&T::onAfterFrame), void (Component::*)()>) mask |= hook::AfterFrame;
        if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>) mask |= hook::PhysicsStep;
        return mask;
    }

private:
    friend class SceneObject;
    friend class SceneTree;
    friend class World;

    // Brings the delivered state in line with activeAndEnabled(): the one place that calls
    // onCreate, onEnable and onDisable. Idempotent, so nested activations inside hooks are safe.
    void syncRunning();

    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::string_view typeName_;  // the registered name (the registry keeps it); empty: unregistered
    std::uint32_t hooks_ = 0;
    bool enabled_ = true;
    bool created_ = false;     // onCreate delivered
    bool running_ = false;     // onEnable delivered and not yet matched by onDisable
    bool firstFrameDone_ = false;
    bool pendingFirstFrame_ = false;
    bool destroying_ = false;  // dying: destroyed itself, or its object is dying
    bool destroyed_ = false;   // destroyed itself (or its teardown began)
    bool listed_ = false;      // in the world's hook lists
};

} // namespace ts
