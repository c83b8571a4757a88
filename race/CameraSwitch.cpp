/*
 * Moves the camera anchor when the player crosses the trigger. The first frame copies the saved
 * character number into the shared GameConstant::playerIndex, and the trigger handler uses it to
 * pick the position handed to the camera rig.
 */
#include "race/CameraSwitch.hpp"

#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/motion/CameraRig.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"

namespace ts {

void CameraSwitch::describe(Schema<CameraSwitch>& s) { s.field("changePosition", &CameraSwitch::changePosition); }

void CameraSwitch::onFirstFrame() {
    GameConstant::playerIndex = world().store().readInt(SavedKeys::currentSelectedPlayer, 0);
}

void CameraSwitch::onTriggerEnter(Collider& other) {
    if (other.object().tag() != "Player") return;
    // Switched off before the lookup, so the trigger is used up even when no position is found
    // below.
    if (auto* box = object().getComponent<BoxCollider>()) box->setEnabled(false);
    Log::info("it's working");
    const int i = GameConstant::playerIndex;
    // An index outside the list and an empty entry both give null, so both end in the logged
    // error.
    SceneObject* spot = i >= 0 && std::size_t(i) < changePosition.size() ? changePosition[std::size_t(i)].get() : nullptr;
    if (!spot) {
        Log::errorf("CameraSwitch.changePosition has no entry ", i);
        return;
    }
    if (CameraRig* rig = CameraRig::instance.get()) rig->ChangePlayerCamPosition(spot);
}

} // namespace ts
