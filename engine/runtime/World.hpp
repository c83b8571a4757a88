// World: the scene tree, the frame loop and the services the components reach.
//
// The frame (runFrame), in this order and nowhere else:
//   1. Sample input: pointer or touch held, keys that went down this frame, then clicks on
//      buttons (onClick on the clicked object's running components).
//   2. Physics steps that are due: one per 0.02 s of scaled game time, at most kMaxPhysicsSteps
//      per frame (the rest is dropped). Each step: onPhysicsStep hooks, then the collision world
//      updates and sends its collision and trigger callbacks (enter, stay, exit) in a stable order.
//   3. onFirstFrame of every running component that has not had it.
//   4. onFrame hooks.
//   5. Timed sequences resumed: elapsed second-waits (in wake order), then frame-waits.
//   6. onAfterFrame hooks.
//   7. Draw (windowed only; the tick never depends on it).
//   8. End of frame: the destroy queue is flushed (onDisable and onDestroy for everything that
//      goes, again while those hooks destroy more, then all of it freed), then a requested
//      scene change is applied.
//
// Hooks of one kind run in the order the components were attached to the world. A component
// attached during a step gets its per-frame hooks from the next frame on, after its onFirstFrame;
// objects activated or created inside a hook get onCreate and onEnable at once, inside that call.
// Deactivation delivers onDisable at once and ends the object's sequences. Destroy only marks:
// the object keeps reading as set until step 8 of this frame, gets no more hooks but onDisable
// and onDestroy there, and find() no longer returns it.
//
// Dying is a property of the tree. An object, component or copy made, attached or moved under a
// dying object gets its creation hooks, then dies with it: no more hooks but onDisable and
// onDestroy at step 8, out of every list. An object moved out of a dying tree before step 8
// lives on, unmarked, unless it was destroyed itself; once step 8 has begun its hooks, moving
// it no longer saves it.
//
// Tear-down (tearDown(), and the destructor): every object goes, kept ones too, with onDisable
// and onDestroy, while the store, the scene manager and the systems still exist; what those
// hooks make goes too, and scene changes they ask for are never applied. Whoever owns the store
// must make it outlive the world.
//
// Creation: a tree built by the loader or a copy is fully built and its fields bound first;
// attach() then delivers onCreate and onEnable to the enabled components of its active objects,
// parents before children. Components of inactive objects get theirs when first activated.
#pragma once

#include "engine/core/SceneTree.hpp"
#include "engine/services/AppInfo.hpp"
#include "engine/services/Input.hpp"
#include "engine/services/Links.hpp"
#include "engine/services/Notices.hpp"
#include "engine/services/Random.hpp"
#include "engine/services/Vibration.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace ts {

class AppLifecycle;
class KeyValueStore;
class SceneManager;
class InputSource;

// The tree, its clock, sequences and systems come from SceneTree (engine/core), which the layers
// below this one see; World runs the frame and owns the services and the scene manager.
class World : public SceneTree {
public:
    static constexpr int kMaxPhysicsSteps = 4;
    static constexpr std::int64_t kPhysicsStep = Clock::kUnitsPerSecond / 50;  // 0.02 s

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- Objects (the rest: SceneTree) ----
    // A deep copy of `original` (live or a template) under `parent`: fields are copied through
    // the component schemas, and references that point inside `original` point into the copy.
    SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr);

    // ---- Frame ----
    // Runs steps 1 to 8 for a frame that lasted `units` of real time (Clock units). With `drawn`
    // false step 7 is left out: a display frame that runs several world frames draws only in
    // the last of them.
    void runFrame(std::int64_t units = Clock::kHeadlessFrame, bool drawn = true);
    // Delivers onDisable and onDestroy to every object and frees the tree (see the top of this
    // file). Once; the destructor calls it when nobody did. No frame may run afterwards.
    void tearDown();
    void runFrames(int count) {
        for (int i = 0; i < count; ++i) runFrame();
    }

    // Hooks for the systems that live beside the tree.
    void setInputSource(InputSource* source) { inputSource_ = source; }
    InputSource* inputSource() const { return inputSource_; }
    // While held, step 1 still polls the source (scripts and the window go on counting) but
    // the frame's input is dropped: no touch, no key, no click reaches anyone.
    void holdInput(bool held) { inputHeld_ = held; }
    bool inputHeld() const { return inputHeld_; }
    void setDraw(std::function<void()> draw) { draw_ = std::move(draw); }
    // Called first thing in the destructor, while everything still stands, in the order added:
    // what holds on to this world from outside (a window) lets go of it there. The id removes
    // the handler again (an unknown id is ignored).
    int addEndHandler(std::function<void()> handler);
    void removeEndHandler(int id);

    // ---- Services ----
    Input& input() { return input_; }
    Random& random() { return random_; }
    Vibration& vibration() { return vibration_; }
    Notices& notices() { return notices_; }
    Links& links() { return links_; }
    AppInfo& app() { return app_; }
    AppLifecycle& lifecycle() { return *lifecycle_; }
    // The platform's report that the game went to the background (true) or came back; between
    // frames only. The systems hear a change first, then the lifecycle's event is raised.
    void setInBackground(bool inBackground);
    // The saved store; an in-memory one until the app sets the real one.
    KeyValueStore& store();
    void setStore(KeyValueStore* store) { store_ = store; }
    SceneManager& scenes() { return *scenes_; }

private:
    friend class SceneManager;

    void sampleInput();
    void physicsSteps();

    std::int64_t physicsAccumulator_ = 0;
    bool tornDown_ = false;
    bool inputHeld_ = false;

    InputSource* inputSource_ = nullptr;
    std::function<void()> draw_;
    std::vector<std::pair<int, std::function<void()>>> endHandlers_;
    int nextEndHandler_ = 1;

    Input input_;
    Random random_;
    Vibration vibration_;
    Notices notices_{clock_};
    Links links_;
    AppInfo app_;
    std::unique_ptr<AppLifecycle> lifecycle_;
    KeyValueStore* store_ = nullptr;
    std::unique_ptr<KeyValueStore> memoryStore_;
    std::unique_ptr<SceneManager> scenes_;
};

} // namespace ts
