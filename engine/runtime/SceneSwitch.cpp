/*
 * Passes a scene index to the scene manager, from a bound call or after a timed wait; the manager
 * only queues it, so the calling hook finishes undisturbed.
 */
#include "engine/runtime/SceneSwitch.hpp"

#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void SceneSwitch::describe(Schema<SceneSwitch>& s) {
    s.field("sceneIndex", &SceneSwitch::sceneIndex).field("delay", &SceneSwitch::delay).op("Load", &SceneSwitch::Load).op("LoadIndex", &SceneSwitch::LoadIndex);
}

void SceneSwitch::onFirstFrame() {
    if (delay >= 0.f) startSequence(later());
}

Sequence SceneSwitch::later() {
    // Load reads sceneIndex after the wait, so a change made meanwhile counts.
    co_await waitSeconds(delay);
    Load();
}

void SceneSwitch::Load() { LoadIndex(sceneIndex); }

void SceneSwitch::LoadIndex(int index) { world().scenes().load(index); }

} // namespace ts
